/*
 * Runs a gtest case a second time in a child process that has its own mount namespace, and binds
 * folders there. An environment variable set only for the child tells the two runs apart: the
 * outer run starts the child and judges its output, while the inner one finds the variable set and
 * may mount.
 */
#include "support/PrivateMounts.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char* const insideVariable = "POMVEX_PRIVATE_MOUNTS";

QStringList unshareArguments()
{
    // Root may make a mount namespace directly; other users need a user namespace that maps them
    // to root first.
    if (::geteuid() == 0)
        return {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    return {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
            QStringLiteral("--propagation"), QStringLiteral("private")};
}

} // namespace

bool PrivateMounts::isInside() { return qEnvironmentVariableIntValue(insideVariable) == 1; }

void PrivateMounts::runThisTestInside()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    const QStringList unshare = unshareArguments();

    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // Tries the same unshare call on a harmless command, so a refusal by the machine becomes a
    // skip and not a failure.
    probe.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("--"), QStringLiteral("true")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        GTEST_SKIP() << "no mount namespace of its own can be made here: " << probe.readAll().toStdString();
    }

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    // The link is resolved here because, once unshare runs, /proc/self/exe would name unshare and
    // not the test program.
    run.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("--"),
                                                               QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                                                               filter});
    ASSERT_TRUE(run.waitForStarted(60000));
    ASSERT_TRUE(run.waitForFinished(600000));
    const std::string output = run.readAll().toStdString();
    // A skipped test also exits with 0, so this is looked for before the exit code.
    if (output.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << output;
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(run.exitCode(), 0) << output;
    // A filter that matches no test exits with 0 too, so one passed test is required.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

bool PrivateMounts::bind(const QString& source, const QString& target, bool recursive)
{
    if (!isInside())
        return false;
    return ::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr,
                   MS_BIND | (recursive ? MS_REC : 0), nullptr)
           == 0;
}
