// Where the program works: where it was started, or, installed, in the user's
// own folder seeded with the installed templates.

#include "core/workingdirectory.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelvo {
namespace {

class WorkingDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("start")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/kelvo/templates")));
        write(installed(QStringLiteral("karta.fr3")), "<report>karta</report>");
        write(installed(QStringLiteral("seznam.fr3")), "<report>seznam</report>");
        write(installed(QStringLiteral("logo.png")), "an image the templates show");
        // Installed files are read-only for the user.
        for (const QString& name : QDir(installed(QString())).entryList(QDir::Files))
            QFile::setPermissions(installed(name),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    QString path(const QString& relative) const { return root.filePath(relative); }
    QString installed(const QString& name) const {
        return path(QStringLiteral("usr/share/kelvo/templates/") + name);
    }
    QString start() const { return path(QStringLiteral("start")); }
    QString user() const { return path(QStringLiteral("home/.local/share/kelvo")); }

    static void write(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(text);
    }
    static QByteArray read(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir root;
};

// Run from the build there are no installed templates: it works where started.
TEST_F(WorkingDirectoryTest, WithoutInstalledTemplatesStaysWhereStarted) {
    EXPECT_EQ(chooseWorkingDirectory(start(), path(QStringLiteral("nowhere")), user()), start());
    EXPECT_FALSE(QDir(user()).exists());
}

// A folder holding a template (even one) is the user's choice and comes first;
// another file named as one installed beside the templates does not count.
TEST_F(WorkingDirectoryTest, FolderWithTemplatesComesFirst) {
    const struct {
        const char* file;
        bool staysWhereStarted;
    } cases[] = {{"seznam.fr3", true}, {"logo.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir here;
        write(here.filePath(QString::fromLatin1(c.file)), "the user's own");
        const QString chosen = chooseWorkingDirectory(
            here.path(), path(QStringLiteral("usr/share/kelvo/templates")), user());
        EXPECT_EQ(chosen, c.staysWhereStarted ? here.path() : user());
        EXPECT_EQ(QDir(user()).exists(), !c.staysWhereStarted);
    }
}

TEST_F(WorkingDirectoryTest, InstalledProgramWorksInUsersFolderWithEditableCopies) {
    EXPECT_EQ(
        chooseWorkingDirectory(start(), path(QStringLiteral("usr/share/kelvo/templates")), user()),
        user());
    EXPECT_EQ(read(user() + QStringLiteral("/karta.fr3")), "<report>karta</report>");
    EXPECT_EQ(read(user() + QStringLiteral("/seznam.fr3")), "<report>seznam</report>");
    EXPECT_EQ(read(user() + QStringLiteral("/logo.png")), "an image the templates show");
    // The designer must be able to save the user's copy.
    QFile copy(user() + QStringLiteral("/karta.fr3"));
    EXPECT_TRUE(copy.open(QIODevice::ReadWrite));
}

// A template the user changed survives a newer package; one the package added
// later is copied beside it.
TEST_F(WorkingDirectoryTest, UsersChangesSurviveAndNewTemplatesArrive) {
    ASSERT_TRUE(QDir().mkpath(user()));
    write(user() + QStringLiteral("/karta.fr3"), "<report>changed by the user</report>");
    EXPECT_EQ(
        chooseWorkingDirectory(start(), path(QStringLiteral("usr/share/kelvo/templates")), user()),
        user());
    EXPECT_EQ(read(user() + QStringLiteral("/karta.fr3")), "<report>changed by the user</report>");
    EXPECT_EQ(read(user() + QStringLiteral("/seznam.fr3")), "<report>seznam</report>");
}

TEST_F(WorkingDirectoryTest, UsersFolderThatCannotBeMadeLeavesItWhereStarted) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home/.local/share"))));
    write(user(), "a file where the folder should be");
    EXPECT_EQ(
        chooseWorkingDirectory(start(), path(QStringLiteral("usr/share/kelvo/templates")), user()),
        start());
}

// The installed layout, found from the executable's directory; the user's folder
// in the user's data location. The process's directory changes.
TEST_F(WorkingDirectoryTest, EntersUsersFolderOfInstalledProgram) {
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    const QString before = QDir::currentPath();
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", path(QStringLiteral("home/.local/share")).toUtf8());
    ASSERT_TRUE(QDir::setCurrent(start()));

    const QString entered = enterWorkingDirectory(path(QStringLiteral("usr/bin")),
                                                  QStringLiteral("../share/kelvo/templates"));
    const QString current = QDir::currentPath();
    QDir::setCurrent(before);
    qputenv("XDG_DATA_HOME", dataHome);

    EXPECT_EQ(entered, QDir(user()).canonicalPath());
    EXPECT_EQ(current, entered);
    EXPECT_EQ(read(user() + QStringLiteral("/seznam.fr3")), "<report>seznam</report>");
}

// Settings: beside the executable of a build; for an installed program in the
// user's configuration folder, seeded once with a file prepared beside the
// executable and then the user's own.
TEST_F(WorkingDirectoryTest, SettingsLiveWhereTheUserCanWriteThem) {
    const QString bin = path(QStringLiteral("usr/bin"));
    const QString config = path(QStringLiteral("home/.config/kelvo"));
    const QString templates = path(QStringLiteral("usr/share/kelvo/templates"));
    ASSERT_TRUE(QDir().mkpath(bin));

    // A build: no installed templates beside it.
    EXPECT_EQ(chooseSettingsDirectory(start(), path(QStringLiteral("nowhere")), config), start());
    EXPECT_FALSE(QFileInfo::exists(config));

    // Installed, with nothing prepared: an empty folder of the user's.
    EXPECT_EQ(chooseSettingsDirectory(bin, templates, config), QDir(config).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/kelvo.ini")));

    // A prepared file reaches a user who has none, writable, and never overwrites
    // what the user changed.
    QDir(config).removeRecursively();
    write(bin + QStringLiteral("/kelvo.ini"), "[LogOn]\r\nIP=10.0.0.5\r\n");
    QFile::setPermissions(bin + QStringLiteral("/kelvo.ini"), QFile::ReadOwner | QFile::ReadOther);
    EXPECT_EQ(chooseSettingsDirectory(bin, templates, config), QDir(config).absolutePath());
    EXPECT_EQ(read(config + QStringLiteral("/kelvo.ini")), "[LogOn]\r\nIP=10.0.0.5\r\n");
    EXPECT_TRUE(QFileInfo(config + QStringLiteral("/kelvo.ini")).permissions() & QFile::WriteOwner);
    write(config + QStringLiteral("/kelvo.ini"), "[LogOn]\r\nIP=192.168.1.2\r\n");
    chooseSettingsDirectory(bin, templates, config);
    EXPECT_EQ(read(config + QStringLiteral("/kelvo.ini")), "[LogOn]\r\nIP=192.168.1.2\r\n");

    // A user's folder that cannot be made leaves the settings beside the program.
    const QString blocked = path(QStringLiteral("blocked"));
    write(blocked, "a file where the folder should be");
    EXPECT_EQ(chooseSettingsDirectory(bin, templates, blocked + QStringLiteral("/kelvo")), bin);
}

} // namespace
} // namespace kelvo
