/*
 * Supplies a small index text and a call that makes the pharmacopoeia lookups read it instead of
 * the built-in one. A test calls useTfFixture first and then uses the ordinary functions, so
 * parsing, searching and matching all run on these lines. The expected counts, titles and result
 * order in the tests come straight from this text. Adding, removing or moving a line can therefore
 * change several expectations at once.
 */
#pragma once
// A small pharmacopoeia index for the tests, in the built-in table's line
// format. Its TF numbers and pages are made up (year 2099).
#include "drugs/drug_tables.h"

#include <QString>

namespace rudo::test {

// Each record has seven fields: kind, TF number, Turkish, English and Latin name, source, and
// places of publication parted by semicolons. The string pieces are joined by the compiler, so a
// record ends only at its newline and may run over several pieces. Of the 25 records 24 are kept:
// the sulfur line has all seven fields though most are empty, while the last line has three and is
// skipped.
inline const QString kTfFixture = QStringLiteral(
    "TFB|TFB-01/2099:00001|Abakavir sülfat|Abacavir sulfate|Abacaviri sulfas|EP-01/2017:2589|Ek 7.1 s. 1 "
    "(TFB-01/2099:00001);TF 2017 Cilt III s. 2 (TFB-01/2098:00001)\n"
    "TFB|TFB-01/2099:00002|Ampisilin trihidrat|Ampicillin trihydrate|Ampicillinum trihydricum|EP|Ek 7.2 s. 3 "
    "(TFB-01/2099:00002)\n"
    "TFB|TFB-01/2099:00003|Ampisilin, susuz|Ampicillin, anhydrous|Ampicillinum anhydricum|EP|TF 2017 Cilt II s. 4\n"
    "TFB|TFB-01/2099:00004|Asetilsalisilik asit|Acetylsalicylic acid|Acidum acetylsalicylicum|01/2011:1881|TF 2017 "
    "Cilt II s. 5 (TFB-01/2099:00004)\n"
    "TFA|TFA-01/2099:00005|Çözünürlük|Solubility||EANM|TF 2017 Cilt I s. 6 (TFA-01/2099:00005)\n"
    "TFB|TFB-01/2099:00006|Çinko asetat dihidrat|Zinc acetate dihydrate|Zinci acetas dihydricus|EP|TF 2017 Cilt IV s. "
    "7\n"
    "TFB|TFB-01/2099:00007|Çinko glukonat|Zinc gluconate|Zinci gluconas|EP|TF 2017 Cilt IV s. 8\n"
    "TFB|TFB-01/2099:00008|Çinko klorür|Zinc chloride|Zinci chloridum|EP|TF 2017 Cilt IV s. 9\n"
    "TFB|TFB-01/2099:00009|Çinko oksit|Zinc oxide|Zinci oxidum|EP|TF 2017 Cilt IV s. 10\n"
    "TFB|TFB-01/2099:00010|Çinko stearat|Zinc stearate|Zinci stearas|EP|TF 2017 Cilt IV s. 11\n"
    "TFB|TFB-01/2099:00011|Çinko sülfat heptahidrat|Zinc sulfate heptahydrate|Zinci sulfas heptahydricus|EP|TF 2017 "
    "Cilt IV s. 12\n"
    "TFB|TFB-01/2099:00012|Glukoz|Glucose|Glucosum|EP|TF 2017 Cilt III s. 13\n"
    "TFB|TFB-01/2099:00013|Kafein|Caffeine|Coffeinum|EP|TF 2017 Cilt III s. 14\n"
    "TFB|TFB-01/2099:00014|Kafein monohidrat|Caffeine monohydrate|Coffeinum monohydricum|EP|TF 2017 Cilt III s. 15\n"
    "TFB|TFB-01/2099:00015|Kalsiyum glukonat|Calcium gluconate|Calcii gluconas|EP|TF 2017 Cilt III s. 16\n"
    "TFB|TFB-01/2099:00016|Klopidogrel besilat|Clopidogrel besilate|Clopidogreli besilas|EP|TF 2017 Cilt III s. 17\n"
    "TFB|TFB-01/2099:00017|Klopidogrel hidrojen sülfat|Clopidogrel hydrogen sulfate|Clopidogreli hydrogenosulfas|EP|TF "
    "2017 Cilt III s. 18\n"
    "TFB|TFB-01/2099:00018|Klopidogrel hidroklorür|Clopidogrel hydrochloride|Clopidogreli hydrochloridum|USP|TF 2017 "
    "Cilt III s. 19\n"
    "TFB|TFB-01/2099:00019|Metformin hidroklorür|Metformin hydrochloride|Metformini hydrochloridum|EP|TF 2017 Cilt V "
    "s. 20\n"
    "TFB|TFB-01/2099:00020|Parasetamol|Paracetamol|Paracetamolum|EP|TF 2017 Cilt V s. 21\n"
    "TFM|TFM-01/2099:00021|Parasetamol|Paracetamol oral solution||BP|TF 2017 Cilt VI s. 22\n"
    "TFB|TFB-01/2099:00022|Sodyum hidrojen karbonat|Sodium hydrogen carbonate|Natrii hydrogenocarbonas|EP|TF 2017 Cilt "
    "V s. 23\n"
    "TFB|TFB-01/2099:00023|Sodyum valproat|Sodium valproate|Natrii valproas|EP|TF 2017 Cilt V s. 24\n"
    "TFB|||Sulfur for external use|||\n"
    "TFB|TFB-01/2099:00025|Eksik alanlı satır\n");

// Puts the fixture in place of the built-in index for the running test.
inline void useTfFixture() { setDrugTableTextForTests(DrugTable::turkFarmakopesi, kTfFixture); }

} // namespace rudo::test
