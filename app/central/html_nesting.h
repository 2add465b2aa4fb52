#pragma once
// How deep an HTML5 parser may nest the elements of a page, estimated from the
// tags alone. The parser's work grows with the square of the nesting (every
// tag looks through the open elements) and its tree is freed recursively, so a
// page of hostile depth must be refused before it is parsed.
#include <QByteArrayView>

namespace rudo {

// The greatest nesting the tags of `markup` can make, counting elements that
// the parser closes without an end tag (list items, paragraphs, cells...) only
// as far as it closes them, and formatting elements that it reopens after an
// end tag closed them implicitly. The estimate errs high; it is at most a small
// factor below the parser's for the tag soups tried.
// Stops as soon as it passes `limit` and then returns limit + 1.
int htmlNestingDepth(QByteArrayView markup, int limit);

} // namespace rudo
