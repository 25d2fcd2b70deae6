#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

namespace kelvo::test {

// Reads a written XLSX back the way a spreadsheet would: the file unpacked by
// Python's zipfile, the sheet's XML read here.
inline QByteArray zipEntry(const QString& zip, const QString& entry) {
    QProcess process;
    process.start("python3",
                  {"-c",
                   "import sys, zipfile; "
                   "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                   zip, entry});
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// A sheet cell as the file holds it: its type attribute ("s" a shared string,
// none a number), its style's number format and its value.
struct SheetCell {
    QString type;
    QString numberFormat;
    QString value;
};

// The cells of the first sheet by reference ("A1"), shared strings resolved.
inline std::map<QString, SheetCell> sheetCells(const QString& xlsx) {
    QStringList strings;
    QXmlStreamReader shared(zipEntry(xlsx, "xl/sharedStrings.xml"));
    while (!shared.atEnd()) {
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings << shared.readElementText();
    }
    std::map<int, QString> formats{{0, "General"}, {14, "builtin date"}};
    std::vector<int> styleFormats;
    QXmlStreamReader styles(zipEntry(xlsx, "xl/styles.xml"));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == u"numFmt")
            formats[styles.attributes().value("numFmtId").toInt()] =
                styles.attributes().value("formatCode").toString();
        if (styles.name() == u"cellXfs")
            inCellXfs = styles.isStartElement();
        if (inCellXfs && styles.isStartElement() && styles.name() == u"xf")
            styleFormats.push_back(styles.attributes().value("numFmtId").toInt());
    }
    std::map<QString, SheetCell> cells;
    QXmlStreamReader sheet(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    QString reference;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"c") {
            reference = sheet.attributes().value("r").toString();
            SheetCell& cell = cells[reference];
            cell.type = sheet.attributes().value("t").toString();
            const int style = sheet.attributes().value("s").toInt();
            cell.numberFormat =
                formats[size_t(style) < styleFormats.size() ? styleFormats[size_t(style)] : 0];
        } else if (sheet.name() == u"v") {
            SheetCell& cell = cells[reference];
            cell.value = sheet.readElementText();
            if (cell.type == "s")
                cell.value = strings.value(cell.value.toInt());
        }
    }
    return cells;
}

// One cell a test expects: its reference, type attribute, number format and value.
struct ExpectedCell {
    const char* reference;
    const char* type;
    const char* numberFormat;
    const char* value;
};

inline void expectCells(const std::map<QString, SheetCell>& cells,
                        std::initializer_list<ExpectedCell> expected) {
    for (const ExpectedCell& e : expected) {
        const auto cell = cells.find(QString::fromUtf8(e.reference));
        ASSERT_NE(cell, cells.end()) << e.reference;
        EXPECT_EQ(cell->second.type, e.type) << e.reference;
        EXPECT_EQ(cell->second.numberFormat, e.numberFormat) << e.reference;
        EXPECT_EQ(cell->second.value, QString::fromUtf8(e.value)) << e.reference;
    }
}

} // namespace kelvo::test
