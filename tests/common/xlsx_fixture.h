#pragma once
// Workbooks the tests make: a zip archive of given entries built in memory, the
// XML of a worksheet around its rows, and a sheet of far-apart cells.
#include <QByteArray>

#include <map>
#include <string>
#include <zip.h>

namespace rudo::test {

using ZipEntries = std::map<std::string, QByteArray>;

// A zip archive of the entries (deflated), written by libzip into memory.
inline QByteArray zipOf(const ZipEntries& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const auto& [name, data] : entries)
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0),
                     ZIP_FL_ENC_UTF_8);
    zip_close(zip);
    QByteArray out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        out.resize(qsizetype(zip_source_tell(target)));
        zip_source_seek(target, 0, SEEK_SET);
        zip_source_read(target, out.data(), zip_uint64_t(out.size()));
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
}

// A worksheet whose data are the rows.
inline QByteArray sheetXml(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + rows + "</sheetData></worksheet>";
}

// A workbook of one sheet whose rows each hold a single cell in the last
// column (XFD): a few hundred bytes that stand for 16,384 cells a row.
inline QByteArray farColumnWorkbook(int rows)
{
    return zipOf(
        {{"xl/worksheets/sheet1.xml", sheetXml(QByteArray("<row><c r=\"XFD1\"><v>1</v></c></row>").repeated(rows))}});
}

} // namespace rudo::test
