#pragma once
// Shared helpers of the box store tests: a fixture that points the store at the
// test's documents folder and closes every box afterwards, and file helpers.
#include "common/test_support.h"
#include "storage/box.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace rudo::test {

inline uint32_t frameWord(const QByteArray& b, qsizetype at)
{
    uint32_t v;
    memcpy(&v, b.constData() + at, 4);
    return v;
}

// The offsets of the whole frames of a box file, up to a length field that
// cannot start a frame.
inline std::vector<qsizetype> frameOffsets(const QByteArray& file)
{
    std::vector<qsizetype> out;
    for (qsizetype at = 0; at + 4 <= file.size() && frameWord(file, at) >= 8; at += frameWord(file, at))
        out.push_back(at);
    return out;
}

class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = documentsDir() + QStringLiteral("/boxes");
        BoxStore::init(m_dir);
    }
    void TearDown() override { BoxStore::closeAll(); }

    QString dir() const { return m_dir; }
    QString file(const QString& name) const { return m_dir + QLatin1Char('/') + name; }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private:
    QString m_dir;
};

} // namespace rudo::test
