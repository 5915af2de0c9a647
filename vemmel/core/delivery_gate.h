#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace vemmel::detail {

// What the platform delivers to the shell (window events, page messages, hot
// keys but those that act at once) passes here. While a modal dialog runs its
// own loop the gate is held and deliveries wait in order, as they would
// behind a blocked event loop; the last release lets them through. Used on
// the event-loop thread only.
class DeliveryGate {
  public:
    void hold() { ++holds_; }
    // Ends one hold; with none left, what waited passes in order. A delivery
    // that holds the gate again leaves the rest waiting for its release.
    void release() {
        if (holds_ > 0) {
            --holds_;
        }
        while (holds_ == 0 && !waiting_.empty()) {
            auto delivery = std::move(waiting_.front());
            waiting_.pop_front();
            delivery();
        }
    }
    // Delivers now, or once the gate is released.
    void pass(std::function<void()> delivery) {
        if (holds_ > 0) {
            waiting_.push_back(std::move(delivery));
            return;
        }
        delivery();
    }

  private:
    int holds_ = 0;
    std::deque<std::function<void()>> waiting_;
};

}  // namespace vemmel::detail
