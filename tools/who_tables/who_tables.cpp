// who_tables: converts the WHO growth tables (LMS parameters, tab-separated
// text) into the built-in assets of the growth calculators.
//
//   who_tables <who data folder> <output root>
//
// writes <output root>/assets/who/<name>.bin (the 16 asset tables: bare
// little-endian doubles, L M S per row) and
// <output root>/app/calculators/who_weight_for_age_table.cpp (the two
// weight-for-age tables compiled into the program). Every table is checked for
// its row count, its constant step and its known rows; any mismatch stops the
// program with a message and exit code 1, before anything is written.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what) { throw Failure(what); }

// One text table: the header's column names and the rows' fields.
struct TextTable {
    std::string file;
    std::map<std::string, std::size_t> columns;
    std::vector<std::vector<std::string>> rows;

    const std::string& field(const std::vector<std::string>& row, const std::string& column) const
    {
        const auto it = columns.find(column);
        if (it == columns.end())
            fail(file + ": no column '" + column + "'");
        return row.at(it->second);
    }
};

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

TextTable readTable(const fs::path& folder, const std::string& name)
{
    const fs::path path = folder / name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path.string() + ": cannot be read");
    TextTable table;
    table.file = name;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> fields = splitTabs(line);
        if (header) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                table.columns[fields[i]] = i;
            header = false;
            continue;
        }
        if (fields.size() != table.columns.size())
            fail(name + ": a row has " + std::to_string(fields.size()) + " fields, the header "
                 + std::to_string(table.columns.size()));
        table.rows.push_back(std::move(fields));
    }
    return table;
}

double number(const std::string& text, const std::string& where)
{
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || end != last || !std::isfinite(value))
        fail(where + ": '" + text + "' is not a number");
    return value;
}

// One row of L, M, S as the WHO text writes them (kept for the generated
// source) and as doubles (written into the asset files).
struct LmsRow {
    double axis;
    std::string text[3];
    double value[3];
};

struct Selection {
    std::string file;
    std::string sex;   // "1" boys, "2" girls; empty for a file of one sex
    std::string axis;  // the column of the axis
    double first;      // the first axis value kept
    double step;       // its constant step
    std::size_t count; // the number of rows kept
    std::string kind;  // the column saying length (L) or height (H) based; may be empty
    double lengthUpTo; // rows with axis <= this are L, the others H
};

std::vector<LmsRow> select(const fs::path& folder, const Selection& s)
{
    const TextTable table = readTable(folder, s.file);
    const std::string label = s.file + (s.sex.empty() ? "" : (s.sex == "1" ? " (boys)" : " (girls)"));
    const double last = s.first + s.step * double(s.count - 1);
    const double tolerance = s.step * 1e-6;
    std::vector<LmsRow> out;
    for (const auto& row : table.rows) {
        if (!s.sex.empty() && table.field(row, "sex") != s.sex)
            continue;
        const double axis = number(table.field(row, s.axis), label);
        if (axis < s.first - tolerance || axis > last + tolerance)
            continue;
        const std::size_t r = out.size();
        const double expected = s.first + s.step * double(r);
        if (std::fabs(axis - expected) > tolerance)
            fail(label + ": row " + std::to_string(r) + " has " + s.axis + " " + table.field(row, s.axis)
                 + " where the constant step gives another value");
        if (!s.kind.empty()) {
            const std::string want = axis <= s.lengthUpTo + tolerance ? "L" : "H";
            if (table.field(row, s.kind) != want)
                fail(label + ": " + s.axis + " " + table.field(row, s.axis) + " is not " + want + " based");
        }
        LmsRow lms{axis, {table.field(row, "l"), table.field(row, "m"), table.field(row, "s")}, {}};
        for (int k = 0; k < 3; ++k)
            lms.value[k] = number(lms.text[k], label);
        out.push_back(std::move(lms));
    }
    if (out.size() != s.count)
        fail(label + ": " + std::to_string(out.size()) + " rows where " + std::to_string(s.count) + " are expected");
    return out;
}

// A row the tables must hold, as the WHO publishes it.
void expectRow(const std::vector<LmsRow>& rows, std::size_t r, double l, double m, double s, const std::string& what)
{
    const LmsRow& row = rows.at(r);
    if (row.value[0] != l || row.value[1] != m || row.value[2] != s)
        fail(what + ": row " + std::to_string(r) + " is " + row.text[0] + " " + row.text[1] + " " + row.text[2]);
}

std::string binary(const std::vector<LmsRow>& rows)
{
    std::string out;
    out.reserve(rows.size() * 24);
    for (const LmsRow& row : rows) {
        for (double v : row.value) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 8; ++b)
                out.push_back(char((bits >> (8 * b)) & 0xFF));
        }
    }
    return out;
}

std::string sourceArray(const std::string& name, const std::vector<LmsRow>& rows, const std::string& axisName)
{
    std::ostringstream out;
    out << "const std::array<double, " << rows.size() * 3 << "> " << name << "{\n";
    for (const LmsRow& row : rows)
        out << "    " << row.text[0] << ", " << row.text[1] << ", " << row.text[2] << ", // " << axisName << " "
            << std::lround(row.axis) << "\n";
    out << "};\n";
    return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        fail(path.string() + ": cannot be written");
}

int run(const fs::path& in, const fs::path& outRoot)
{
    struct Asset {
        std::string name;
        Selection selection;
    };
    const std::string bmiDaily = "who2006_bmi_for_age.txt";
    const std::string hfaDaily = "who2006_length_for_age.txt";
    const std::string hcfa = "who2006_head_circumference_for_age.txt";
    const std::string acfa = "who2006_arm_circumference_for_age.txt";
    const std::string wfl = "who2006_weight_for_length.txt";
    const std::string wfh = "who2006_weight_for_height.txt";
    // Daily length-based rows run to day 730, height-based ones from day 731.
    const std::vector<Asset> assets = {
        {"bmi_boys_daily", {bmiDaily, "1", "age", 0, 1, 1857, "loh", 730}},
        {"bmi_girls_daily", {bmiDaily, "2", "age", 0, 1, 1857, "loh", 730}},
        {"bmi_boys_5to19", {"bfawho2007.txt", "1", "age", 61, 1, 168, "", 0}},
        {"bmi_girls_5to19", {"bfawho2007.txt", "2", "age", 61, 1, 168, "", 0}},
        {"hfa_boys_daily", {hfaDaily, "1", "age", 0, 1, 1857, "loh", 730}},
        {"hfa_girls_daily", {hfaDaily, "2", "age", 0, 1, 1857, "loh", 730}},
        {"hfa_boys_5to19", {"hfawho2007.txt", "1", "age", 61, 1, 168, "", 0}},
        {"hfa_girls_5to19", {"hfawho2007.txt", "2", "age", 61, 1, 168, "", 0}},
        {"hcfa_boys", {hcfa, "1", "age", 0, 1, 1857, "", 0}},
        {"hcfa_girls", {hcfa, "2", "age", 0, 1, 1857, "", 0}},
        {"acfa_boys", {acfa, "1", "age", 91, 1, 1766, "", 0}},
        {"acfa_girls", {acfa, "2", "age", 91, 1, 1766, "", 0}},
        {"wfl_boys", {wfl, "1", "length", 45.0, 0.1, 651, "lorh", 1e9}},
        {"wfl_girls", {wfl, "2", "length", 45.0, 0.1, 651, "lorh", 1e9}},
        {"wfh_boys", {wfh, "1", "height", 65.0, 0.1, 551, "lorh", -1}},
        {"wfh_girls", {wfh, "2", "height", 65.0, 0.1, 551, "lorh", -1}},
    };

    // Everything is read and checked first; files are written only when all hold.
    std::vector<std::pair<fs::path, std::string>> outputs;
    std::size_t total = 0;
    for (const Asset& a : assets) {
        const std::string bytes = binary(select(in, a.selection));
        total += bytes.size();
        outputs.emplace_back(outRoot / "assets" / "who" / (a.name + ".bin"), bytes);
    }

    const auto wfaBoys = select(in, {"who2006_wfa_boys_months.txt", "", "month", 0, 1, 61, "", 0});
    const auto wfaGirls = select(in, {"who2006_wfa_girls_months.txt", "", "month", 0, 1, 61, "", 0});
    const auto wfa07Boys = select(in, {"wfawho2007.txt", "1", "age", 61, 1, 60, "", 0});
    const auto wfa07Girls = select(in, {"wfawho2007.txt", "2", "age", 61, 1, 60, "", 0});
    expectRow(wfaBoys, 0, 0.3487, 3.3464, 0.14602, "weight-for-age boys, month 0");
    expectRow(wfaBoys, 60, -0.1506, 18.3366, 0.13517, "weight-for-age boys, month 60");
    expectRow(wfaGirls, 0, 0.3809, 3.2322, 0.14171, "weight-for-age girls, month 0");
    expectRow(wfaGirls, 60, -0.3518, 18.2193, 0.14821, "weight-for-age girls, month 60");
    expectRow(wfa07Boys, 0, -0.2026, 18.5057, 0.12988, "weight-for-age boys, month 61");
    expectRow(wfa07Boys, 59, -0.6764, 31.1586, 0.16305, "weight-for-age boys, month 120");
    expectRow(wfa07Girls, 0, -0.4681, 18.2579, 0.14295, "weight-for-age girls, month 61");
    expectRow(wfa07Girls, 59, -0.5958, 31.8578, 0.17262, "weight-for-age girls, month 120");

    std::string source = "// Generated by tools/who_tables; do not edit by hand.\n"
                         "// Weight-for-age L, M, S by whole month: months 0-60 from the WHO Child Growth\n"
                         "// Standards (2006) monthly tables, months 61-120 from the WHO Growth Reference\n"
                         "// 2007, with the values as the WHO publishes them.\n"
                         "#include \"calculators/who_weight_for_age_table.h\"\n\nnamespace rudo {\n\n";
    source += sourceArray("kWhoWfaBoys0to60", wfaBoys, "month") + "\n";
    source += sourceArray("kWhoWfaGirls0to60", wfaGirls, "month") + "\n";
    source += sourceArray("kWhoWfaBoys61to120", wfa07Boys, "month") + "\n";
    source += sourceArray("kWhoWfaGirls61to120", wfa07Girls, "month") + "\n";
    source += "} // namespace rudo\n";
    outputs.emplace_back(outRoot / "app" / "calculators" / "who_weight_for_age_table.cpp", source);

    if (total != 426000)
        fail("the 16 tables take " + std::to_string(total) + " bytes, not 426000");
    for (const auto& [path, bytes] : outputs)
        writeFile(path, bytes);
    std::printf("who_tables: %zu files written under %s\n", outputs.size(), outRoot.string().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: who_tables <who data folder> <output root>\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "who_tables: %s\n", e.what());
        return 1;
    }
}
