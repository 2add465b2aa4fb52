// Anchor source for targets made only of other libraries.
