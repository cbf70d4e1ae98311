// The main window's collaborators, owned by the window and created in one place: the program
// entry's createCollaborators ("viewer/app/collaborators.h"). Until a part is in the program its
// empty implementation stands in; tests take the empty ones and replace what they watch.
#pragma once

#include "viewer/mainwindow/CaptureDevice.h"
#include "viewer/mainwindow/CommandServer.h"
#include "viewer/mainwindow/Navigator.h"
#include "viewer/mainwindow/NetworkClient.h"
#include "viewer/mainwindow/OnScreenLabel.h"
#include "viewer/mainwindow/PluginHost.h"
#include "viewer/mainwindow/StatisticsWindow.h"

#include <memory>

class QWidget;

struct MainWindowCollaborators {
    std::unique_ptr<NetworkClient> network;
    std::unique_ptr<CaptureDevice> capture;
    std::unique_ptr<PluginHost> pluginHost;
    std::unique_ptr<CommandServer> commandServer;
    std::unique_ptr<StatisticsWindow> statistics;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<OnScreenLabel> label;
};

// Every collaborator with its empty implementation.
MainWindowCollaborators emptyCollaborators();

std::unique_ptr<NetworkClient> emptyNetworkClient();
std::unique_ptr<CaptureDevice> emptyCaptureDevice();
std::unique_ptr<PluginHost> emptyPluginHost();
std::unique_ptr<CommandServer> emptyCommandServer();
std::unique_ptr<StatisticsWindow> emptyStatisticsWindow();
std::unique_ptr<Navigator> emptyNavigator();
std::unique_ptr<OnScreenLabel> emptyOnScreenLabel();
