// The collaborators of parts not in the program yet: each does nothing, answers "nothing there"
// and keeps the start-up, the pipeline and the shutdown going as they would without the part.
#include "viewer/mainwindow/collaborators.h"
#include "viewer/mainwindow/EmptyCaptureDevice.h"

namespace {

class EmptyNetworkClient final : public NetworkClient {
public:
    // The network source is always offered; starting it without a client shows nothing.
    bool IsAvailable() const override { return true; }
    void SetCamera(int) override {}
    void Start() override {}
    void Stop() override {}
    bool Playing() const override { return false; }
    void CountProcessedFrame() override {}
    void SetSourceBitmap(TBitmap24&, std::uint8_t&) override {}
};

// No local capture: no device is ever listed.
class EmptyPluginHost final : public PluginHost {
public:
    void load(std::vector<PluginEntry>&, QMenu&, const SelectMode&) override {}
    void unload(std::vector<PluginEntry>&) override {}
};

class EmptyCommandServer final : public CommandServer {
public:
    bool start(RemoteTarget&, const CommandServerIdentity&) override { return true; }
};

class EmptyStatisticsWindow final : public StatisticsWindow {
public:
    bool isShown() const override { return false; }
    void setShown(bool) override {}
    void refresh(const JHisto&) override {}
};

class EmptyNavigator final : public Navigator {
public:
    void follow(const ViewRegion&, int, int) override {}
};

class EmptyOnScreenLabel final : public OnScreenLabel {
public:
    void Apparence(const QString&, std::uint32_t, std::uint32_t) override {}
    void Afficher(const QString&) override {}
    void Placer() override {}
    void dismiss() override {}
};

}  // namespace

std::unique_ptr<NetworkClient> emptyNetworkClient() { return std::make_unique<EmptyNetworkClient>(); }
std::unique_ptr<CaptureDevice> emptyCaptureDevice() { return std::make_unique<EmptyCaptureDevice>(); }
std::unique_ptr<PluginHost> emptyPluginHost() { return std::make_unique<EmptyPluginHost>(); }
std::unique_ptr<CommandServer> emptyCommandServer() { return std::make_unique<EmptyCommandServer>(); }
std::unique_ptr<StatisticsWindow> emptyStatisticsWindow() { return std::make_unique<EmptyStatisticsWindow>(); }
std::unique_ptr<Navigator> emptyNavigator() { return std::make_unique<EmptyNavigator>(); }
std::unique_ptr<OnScreenLabel> emptyOnScreenLabel() { return std::make_unique<EmptyOnScreenLabel>(); }

MainWindowCollaborators emptyCollaborators() {
    MainWindowCollaborators c;
    c.network = emptyNetworkClient();
    c.capture = emptyCaptureDevice();
    c.pluginHost = emptyPluginHost();
    c.commandServer = emptyCommandServer();
    c.statistics = emptyStatisticsWindow();
    c.navigator = emptyNavigator();
    c.label = emptyOnScreenLabel();
    return c;
}
