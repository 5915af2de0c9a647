#pragma once

#include <functional>

#include "vemmel/result.h"

namespace vemmel {

// The engine's page-audio interface of one web view.
class PageAudio {
  public:
    virtual ~PageAudio() = default;
    virtual Status set_muted(bool muted) = 0;
};

// The engine's own web view, handed to a callback on the event-loop thread
// and valid only during it.
class NativeWebView {
  public:
    virtual ~NativeWebView() = default;
    // The page-audio interface, or an error when this engine has none.
    virtual Result<PageAudio*> page_audio() = 0;
};

using NativeWebViewCallback = std::function<void(NativeWebView&)>;

}  // namespace vemmel
