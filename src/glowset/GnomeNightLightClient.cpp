#include "glowset/GnomeNightLightClient.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

extern char** environ;

namespace {

int temperatureForStrength(float strength)
{
    const double held = std::clamp(double(strength), 0.0, 1.0);
    const double span = GnomeNightLightClient::kNeutralKelvin - GnomeNightLightClient::kWarmestKelvin;
    return int(std::lround(GnomeNightLightClient::kNeutralKelvin - held * span));
}

} // namespace

GnomeNightLightClient::GnomeNightLightClient(std::string toolPath) : m_toolPath(std::move(toolPath)) {}

bool GnomeNightLightClient::setStrength(float strength, bool commit)
{
    (void)commit; // GNOME stores every value it is given; there is no preview to leave uncommitted
    if (std::isnan(strength) || !isReachable())
        return false;
    return runTool({"set", kSchema, "night-light-temperature", std::to_string(temperatureForStrength(strength))});
}

bool GnomeNightLightClient::setEnabled(bool enabled)
{
    if (!isReachable())
        return false;
    return runTool({"set", kSchema, "night-light-enabled", enabled ? "true" : "false"});
}

bool GnomeNightLightClient::isReachable()
{
    // "list-keys" fails when the schema is not installed, which is the case on any desktop but
    // GNOME; a missing tool fails to start. Either way we leave the desktop alone.
    if (m_reach == Reach::Unknown)
        m_reach = runTool({"list-keys", kSchema}) ? Reach::Yes : Reach::No;
    return m_reach == Reach::Yes;
}

bool GnomeNightLightClient::runTool(const std::vector<std::string>& arguments) const
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(m_toolPath.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool prepared = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0
        && posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0
        && posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0;

    pid_t pid = -1;
    // The tool inherits our environment: it needs the session's bus address to reach the desktop.
    const int spawnError = prepared ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) : -1;
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        return false;

    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
