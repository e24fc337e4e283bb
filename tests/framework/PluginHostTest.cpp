/*
 * Exercises PluginHost against real shared libraries copied into a throwaway folder. The fixture
 * builds that folder before each test; a test then loads files by bare name and reads back the
 * version, methods and recorded calls that the plug-in left in the host. Refused loads are checked
 * through FrameworkRows, which takes over the framework's error logger for as long as it lives.
 * The last test needs no folder, since it only feeds declarations to the name parser.
 */
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "framework/FrameworkLog.h"
#include "framework/PluginHost.h"
#include "support/Sandbox.h"

namespace {

// Error rows the framework wrote while it lives.
class FrameworkRows {
public:
    FrameworkRows() {
        // The lambda holds this object's address, so the object must stay where it was built until
        // the destructor puts the earlier logger back. Nested instances have to end in reverse
        // order for the same reason.
        m_previous = FrameworkLog::SetErrorLogger([this](const QString& sender, const QString& message) {
            rows.push_back(sender + QStringLiteral(": ") + message);
        });
    }
    ~FrameworkRows() { FrameworkLog::SetErrorLogger(m_previous); }
    QStringList rows;

private:
    FrameworkLog::ErrorLogger m_previous;
};

// A plug-ins folder holding the sample plug-in, the same without its entry, and a text file.
class PluginHostTest : public ::testing::Test, public Sandbox {
protected:
    void SetUp() override {
        MakeFolder(QStringLiteral("plugins"));
        // QFile::copy returns false when the target exists, and a fatal failure in SetUp keeps the
        // test body from running on a half-built folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRA_SAMPLE_PLUGIN), Path(QStringLiteral("plugins/libSample.so"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRA_SAMPLE_PLUGIN_NO_ENTRY),
                                Path(QStringLiteral("plugins/libNoEntry.so"))));
        MakeFile(QStringLiteral("plugins/notes.txt"), "not a library");
        MakeFile(QStringLiteral("outside.so"), "outside");
        // A folder with a library's extension, so that a refusal cannot come from the name alone.
        MakeFolder(QStringLiteral("plugins/folder.so"));
    }
    QString Folder() const { return Path(QStringLiteral("plugins")); }
};

TEST_F(PluginHostTest, APluginLeavesItsVersionAndMethodsInOrder) {
    PluginHost host(Folder());
    ASSERT_TRUE(host.Load(QStringLiteral("libSample.so")));
    const PluginHost::Plugin* plugin = host.Find(QStringLiteral("libSample.so"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 3);
    ASSERT_EQ(plugin->methods.size(), 2u);
    EXPECT_EQ(plugin->methods[0].name, QByteArray("Alpha"));
    EXPECT_EQ(plugin->methods[0].declaration, QByteArray("Alpha( value as Integer) As Integer"));
    EXPECT_EQ(plugin->methods[1].name, QByteArray("Beta")) << "blanks around the name trimmed";
    EXPECT_EQ(plugin->methods[1].flags, 1u);
    // The full call order matters: the plug-in resolves three host functions first, including one
    // the host does not know, and then registers its version and two methods. The declarations are
    // recorded untrimmed, unlike the method names above.
    EXPECT_EQ(plugin->calls,
              (std::vector<QByteArray>{"resolve RegisterPluginVersion", "resolve PluginRegisterMethod",
                                       "resolve NoSuchHostFunction", "RegisterPluginVersion 3",
                                       "PluginRegisterMethod Alpha( value as Integer) As Integer",
                                       "PluginRegisterMethod   Beta () As Ptr"}));
    // The registered function is the plug-in's own, callable through the host.
    const PluginHost::Method* alpha = host.FindMethod("alpha");
    ASSERT_NE(alpha, nullptr);
    // The pointer is stored without its type, so the cast must match the plug-in's real signature,
    // int taking int. 41 goes in and 42 comes back, which shows that the plug-in's code ran.
    EXPECT_EQ(reinterpret_cast<int (*)(int)>(alpha->function)(41), 42);
    EXPECT_EQ(host.FindMethod("Gamma"), nullptr);
}

TEST_F(PluginHostTest, AHostWithoutSomeFunctionsAnswersNullForThem) {
    // The second argument lists the functions this host offers. With the version function left
    // out, the plug-in still loads, version keeps 0 and both methods register.
    PluginHost host(Folder(), {PluginHost::kPluginRegisterMethod});
    ASSERT_TRUE(host.Load(QStringLiteral("libSample.so")));
    const PluginHost::Plugin* plugin = host.Find(QStringLiteral("libSample.so"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->version, 0) << "the version registration was not offered";
    EXPECT_EQ(plugin->methods.size(), 2u);
}

TEST_F(PluginHostTest, RefusedLoadsAreLoggedAndLeaveNothing) {
    struct Case {
        const char* what;
        QString name;
    };
    const std::vector<Case> cases = {
        {"a path", QStringLiteral("sub/libSample.so")},
        {"leaving the folder", QStringLiteral("../outside.so")},
        {"the parent", QStringLiteral("..")},
        {"empty", QString()},
        {"missing", QStringLiteral("libMissing.so")},
        {"a folder", QStringLiteral("folder.so")},
        {"not a library", QStringLiteral("notes.txt")},
        {"no entry", QStringLiteral("libNoEntry.so")},
    };
    PluginHost host(Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log per case, so the single expected row belongs to this name and not to an
        // earlier refusal.
        FrameworkRows log;
        EXPECT_FALSE(host.Load(c.name));
        ASSERT_EQ(log.rows.size(), 1);
        EXPECT_TRUE(log.rows[0].startsWith(QStringLiteral("PluginHost: "))) << log.rows[0].toStdString();
        EXPECT_TRUE(log.rows[0].endsWith(c.name)) << log.rows[0].toStdString();
    }
    EXPECT_TRUE(host.Plugins().empty());

    // The same file twice.
    ASSERT_TRUE(host.Load(QStringLiteral("libSample.so")));
    FrameworkRows log;
    // The second load is refused with one row, and the first plug-in stays listed once.
    EXPECT_FALSE(host.Load(QStringLiteral("libSample.so")));
    EXPECT_EQ(log.rows.size(), 1);
    EXPECT_EQ(host.Plugins().size(), 1u);
}

TEST(PluginHostNames, AMethodIsNamedByTheTextBeforeItsParenthesis) {
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"bgQLThumbnailImageCreate( url as Ptr, maxThumbnailSize as Integer) As Ptr", "bgQLThumbnailImageCreate"},
        {"  Beta () As Ptr", "Beta"},
        {"NoParens", "NoParens"},
        {"(x as Integer)", ""},
    };
    for (const auto& [declaration, name] : cases) EXPECT_EQ(PluginHost::MethodName(declaration), name) << declaration.constData();
}

}  // namespace
