#pragma once

#include <memory>
#include <string>

// A minimal XEmbed system tray on a connection of its own: it takes the
// screen's tray selection, announces itself as tray managers do, and embeds
// every icon that asks to dock.
class XEmbedTray {
  public:
    explicit XEmbedTray(const std::string& display);
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;

    bool owns_selection() const;
    // Handles the dock requests that have come in; answers how many icons
    // are embedded.
    int serve();

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
