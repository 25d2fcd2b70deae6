/*
 * Tests how SettingsFile reads and writes an INI file and how connectionParamsFrom turns its
 * [LogOn] section into ConnectionParams. Section and key names match in any letter case, and a
 * section split over several blocks acts as one. Missing, malformed or encoded files must still
 * give defaults or the right values, and one test connects to the test server with Czech
 * credentials read from the file. Writes must leave every other byte alone and refuse a file too
 * large to read whole. Each test builds its file in its own QTemporaryDir through writeFile and,
 * for large or random content, garbage.
 */
#include "db/cp1250.h"
#include "db/schemaupgrade.h"
#include "db/settingsfile.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

using namespace kelvo;

namespace {

// Bytes of every value, the same at every run.
QByteArray garbage(int size)
{
    // Uninitialized is enough because the loop below overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed makes the sequence, and so every test that uses it, repeat exactly on each run.
    quint32 state = 12345;
    for (char& b : bytes) {
        // A multiply-and-add step modulo 2^32, done by the wrap-around of unsigned arithmetic.
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat with short
        // periods.
        b = char(state >> 24);
    }
    return bytes;
}

// The QFile is closed, flushing the content, when it goes out of scope on return, so the returned
// path already holds the bytes.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

} // namespace

TEST(SettingsFile, ConnectionDefaultsWhenFileIsMissingOrOdd)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file at all
        ConnectionParams expected;
    };
    // The length is taken from the literal: a hand-counted one read past its end.
    static const char kJunk[] = "\x00\xff[\x01=\x02\n=\n[LogOn\nIP\n";
    // A default-constructed ConnectionParams is what every missing or unreadable file must yield.
    const ConnectionParams defaults;
    ConnectionParams custom;
    custom.host = QStringLiteral("db.example");
    custom.port = 3307;
    custom.user = QStringLiteral("účetní");
    // The file holds "password=" with nothing after it; a null QString compares equal to an empty
    // one, so either result passes.
    custom.password = QString();
    // "33o6" is not a number, so the port stays at its default while the host from the same
    // section is still taken.
    ConnectionParams badPort = defaults;
    badPort.host = QStringLiteral("10.0.0.5");
    const Case cases[] = {
        {"no file", {}, defaults},
        {"other sections only", "[Tfservis]\nsuiComboBox1_ItemIndex=1\n", defaults},
        {"odd case, empty password", "[LOGON]\r\nip=db.example\r\nPORT=3307\r\nuser=účetní\r\npassword=\r\n", custom},
        {"port not a number", "[logon]\nIP=10.0.0.5\nPort=33o6\n", badPort},
        {"binary junk", QByteArray(kJunk, sizeof kJunk - 1), defaults},
        {"a megabyte of garbage", garbage(1024 * 1024), defaults},
        {"the section after a megabyte of garbage",
         garbage(1024 * 1024) + "\r\n[LOGON]\r\nip=db.example\r\nPORT=3307\r\nuser=účetní\r\n", custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty content writes nothing and points at none.ini, which never exists; other cases
        // overwrite the same kelvo.ini each time.
        const QString path = c.content.isEmpty() ? dir.filePath(QStringLiteral("none.ini"))
                                                 : writeFile(dir, QStringLiteral("kelvo.ini"), c.content);
        const ConnectionParams p = connectionParamsFrom(SettingsFile(path));
        EXPECT_EQ(p.host, c.expected.host);
        EXPECT_EQ(p.port, c.expected.port);
        EXPECT_EQ(p.user, c.expected.user);
        EXPECT_EQ(p.password, c.expected.password);
        // The database name comes out as "kelvo" in every case, whatever the file holds.
        EXPECT_EQ(p.database, QStringLiteral("kelvo"));
    }
}

TEST(SettingsFile, EmptyValueIsEmptyAndRepeatedSectionIsOneSection)
{
    QTemporaryDir dir;
    const SettingsFile s(writeFile(dir, QStringLiteral("kelvo.ini"),
                                   "[LogOn]\nPassword=\nUser = jana \n[Other]\nx=1\n[logon]\nUser=petr\nIP=h\n"));
    // An empty value is returned as empty, not replaced by the default.
    EXPECT_EQ(s.readString("LogOn", "Password", "default"), QString(""));
    // The key matches in another case and the value loses its surrounding spaces; the first
    // block's value wins over the later "User=" line.
    EXPECT_EQ(s.readString("logon", "USER", "root"), QStringLiteral("jana"));
    // IP stands only in the second [logon] block, so it is found there.
    EXPECT_EQ(s.readString("LogOn", "IP", "localhost"), QStringLiteral("h"));
    EXPECT_EQ(s.readInt("Other", "x", 7), 1);
    EXPECT_EQ(s.readInt("Other", "missing", 7), 7);
}

// The database's [LogOn] block and the update server's [LogON] block further
// down are one section for readers and for the writer alike: a key is read
// and replaced where it first stands, a new key joins the first block, and
// nothing is written twice or lost.
TEST(SettingsFile, SectionInTwoBlocksIsReadAndWrittenAsOne)
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("kelvo.ini"),
                  "[LogOn]\r\nIP=db.example\r\nPort=3307\r\nUser=jana\r\n\r\n"
                  "[Tfservis]\r\nsuiComboBox1_ItemIndex=1\r\n\r\n"
                  "[LogON]\r\nFTP=aktualizace.example\r\nFTPport=2121\r\nUser=petr\r\n");
    const SettingsFile s(path);
    const ConnectionParams db = connectionParamsFrom(s);
    EXPECT_EQ(db.host, QStringLiteral("db.example"));
    EXPECT_EQ(db.port, 3307);
    EXPECT_EQ(db.user, QStringLiteral("jana"));
    EXPECT_EQ(s.readString("LogON", "FTP", "default"), QStringLiteral("aktualizace.example"));
    EXPECT_EQ(s.readInt("logon", "FTPPORT", 21), 2121);

    ASSERT_TRUE(s.writeString("LogOn", "FTPport", "21"));     // stands in the second block
    ASSERT_TRUE(s.writeString("LogOn", "Password", "tajne")); // new: joins the first block
    ASSERT_TRUE(s.writeString("LOGON", "user", "eva"));       // the first occurrence
    ASSERT_TRUE(s.writeString("LogOn", "Password", "tajne")); // again: no second line
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The replaced line takes the key spelling passed to writeString ("user"), and the CRLF line
    // endings are kept.
    EXPECT_EQ(
        file.readAll(),
        QByteArray("[LogOn]\r\nIP=db.example\r\nPort=3307\r\nuser=eva\r\nPassword=tajne\r\n\r\n"
                   "[Tfservis]\r\nsuiComboBox1_ItemIndex=1\r\n\r\n"
                   "[LogON]\r\nFTP=aktualizace.example\r\nFTPport=21\r\nUser=petr\r\n"));
    EXPECT_EQ(s.readInt("LogOn", "FTPport", 0), 21);
    EXPECT_EQ(s.readString("LogOn", "User", ""), QStringLiteral("eva"));
}

// A user name and a password with Czech letters reach the server whichever
// way the file was saved: UTF-8, UTF-8 with a byte-order mark, or cp1250 as
// editors on a Czech system save it (also with one UTF-8 line among them).
TEST(SettingsFile, CzechUserAndPasswordConnectWhateverTheFileEncoding)
{
    // The admin connection uses no database because creating and dropping an account needs none.
    ConnectionParams server = test::serverParams();
    server.database.clear();
    Connection admin(server);
    // The process id keeps the account name apart from those of parallel test runs.
    const QString user = QStringLiteral("účetní_%1").arg(::getpid());
    const QString password = QStringLiteral("Řeřicha žluťoučká");
    const QString account = admin.quote(user) + QStringLiteral("@'%'");
    admin.execute(QStringLiteral("drop user if exists ") + account);
    admin.execute(QStringLiteral("create user ") + account + QStringLiteral(" identified by ") +
                  admin.quote(password));
    // Dropping the account in a destructor removes it even when an assertion leaves the test
    // early.
    struct DropUser {
        Connection& admin;
        QString account;
        ~DropUser() { admin.execute(QStringLiteral("drop user if exists ") + account); }
    } dropUser{admin, account};

    const QByteArray head = QStringLiteral("[LogOn]\r\nIP=%1\r\nPort=%2\r\n")
                                .arg(server.host)
                                .arg(server.port)
                                .toUtf8();
    const QByteArray userLine = "User=" + user.toUtf8() + "\r\n";
    const QByteArray passwordLine = "Password=" + password.toUtf8() + "\r\n";
    // Every letter in the user and password exists in cp1250, so encode has a value to
    // dereference.
    const QByteArray cp1250Lines =
        "User=" + *cp1250::encode(user) + "\r\nPassword=" + *cp1250::encode(password) + "\r\n";
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"UTF-8", head + userLine + passwordLine},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + head + userLine + passwordLine},
        {"cp1250", head + cp1250Lines},
        {"cp1250 with a UTF-8 line", "[Tfservis]\r\nPozn\xC3\xA1mka=1\r\n" + head + cp1250Lines},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionParams params = connectionParamsFrom(
            SettingsFile(writeFile(dir, QStringLiteral("kelvo.ini"), c.content)));
        EXPECT_EQ(params.user, user);
        EXPECT_EQ(params.password, password);
        params.database.clear(); // the account may use no database
        Connection connection(params);
        // A DbError is recorded as a failure with its message, and the loop goes on to the next
        // encoding.
        try {
            const ResultSet result = connection.select(QStringLiteral("select current_user()"));
            ASSERT_EQ(result.rowCount(), 1);
            // current_user() names the account as created, with '%' as its host.
            EXPECT_EQ(result.cells[0].toString(), user + QStringLiteral("@%"));
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST(SettingsFile, WriteKeepsTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("kelvo.ini"),
                                   "; comment\n[LogOn]\nIP=server\n\n[TFSERVIS]\nFormVersion=0\n");
    const SettingsFile s(path);
    ASSERT_TRUE(s.writeString("Tfservis", "suiComboBox1_ItemIndex", "1"));
    ASSERT_TRUE(s.writeString("Tfservis", "FormVersion", "0"));
    // TForm1 does not exist yet, so the write must add the section.
    ASSERT_TRUE(s.writeString("TForm1", "FormVersion", "0"));
    EXPECT_EQ(s.readInt("tfservis", "SUICOMBOBOX1_ITEMINDEX", 0), 1);
    EXPECT_EQ(s.readString("LogOn", "IP", ""), QStringLiteral("server"));
    EXPECT_EQ(s.readInt("TForm1", "FormVersion", -1), 0);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    // After a write the file has CRLF endings throughout and still starts with the comment line.
    EXPECT_TRUE(text.startsWith("; comment\r\n[LogOn]\r\nIP=server\r\n")) << text.toStdString();
    // The existing TFSERVIS value was replaced, not duplicated, and TForm1 holds the second one.
    EXPECT_EQ(text.count("FormVersion"), 2);
}

TEST(SettingsFile, WriteLeavesOtherLinesByteForByteAndRefusesAFileTooLargeToKeep)
{
    QTemporaryDir dir;
    // These bytes are not valid UTF-8; the write must copy them back unchanged.
    const QByteArray cp1250Password = "Password=\xF8\xE1\x9A";
    const QByteArray junk = "\x01\x02junk\xff\xfe";
    const QString path = writeFile(dir, QStringLiteral("kelvo.ini"), "[LogOn]\r\n" + cp1250Password + "\r\n" + junk + "\r\n");
    const SettingsFile s(path);
    ASSERT_TRUE(s.writeString("LogOn", "User", "jana"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The new key is added after the last line of its section, so it follows the junk line.
    EXPECT_EQ(file.readAll(), "[LogOn]\r\n" + cp1250Password + "\r\n" + junk + "\r\nUser=jana\r\n");

    // Only the first 4 MB are read; writing the rest back would cut it off.
    const QByteArray big = "[LogOn]\r\nIP=server\r\n" + garbage(5 * 1024 * 1024);
    const SettingsFile large(writeFile(dir, QStringLiteral("large.ini"), big));
    QString error;
    // The reason for the refusal is returned through the optional error string.
    EXPECT_FALSE(large.writeString("LogOn", "User", "jana", &error));
    EXPECT_TRUE(error.contains("větší než 4 MB")) << error.toStdString();
    QFile largeFile(large.path());
    ASSERT_TRUE(largeFile.open(QIODevice::ReadOnly));
    // A refused write leaves the file exactly as it was.
    EXPECT_TRUE(largeFile.readAll() == big);
    // Reading still works, from the part of the file that is read.
    EXPECT_EQ(large.readString("LogOn", "IP", ""), QStringLiteral("server"));
}

TEST(SettingsFile, FoundWhateverTheLetterCaseOnDisk)
{
    QTemporaryDir dir;
    // The name on disk is upper case while both lookups below ask for lower case.
    writeFile(dir, QStringLiteral("KELVO.INI"), "[Tfservis]\nsuiComboBox1_ItemIndex=1\n");
    const SettingsFile fixed = SettingsFile::inDirectory(dir.path(), QStringLiteral("kelvo.ini"));
    // The settings file name comes from the executable path with ".ini" appended, so "kelvo" leads
    // to the same file as the fixed name.
    const SettingsFile byExe = SettingsFile::forExecutable(dir.filePath(QStringLiteral("kelvo")));
    EXPECT_EQ(fixed.path(), byExe.path());
    EXPECT_EQ(byExe.readInt("Tfservis", "suiComboBox1_ItemIndex", 0), 1);
    // Another executable name reads its own file.
    EXPECT_NE(SettingsFile::forExecutable(dir.filePath(QStringLiteral("kelvo2"))).path(), fixed.path());
    // Without a file the path names it in lower case, beside the executable.
    QTemporaryDir empty;
    EXPECT_EQ(SettingsFile::forExecutable(empty.filePath(QStringLiteral("kelvo"))).path(),
              empty.filePath(QStringLiteral("kelvo.ini")));
}
