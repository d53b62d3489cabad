#pragma once
// A list of handlers that can be added and taken out again: a handler is known by the object that receives it
// and the name of its operation, so whoever subscribed can unsubscribe with an equal handler.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

template <class... Args>
class MaskEvent {
public:
    struct Handler {
        const void* receiver = nullptr;
        std::string_view operation;
        std::function<void(Args...)> call;
    };

    void add(Handler h) { handlers_.push_back(std::move(h)); }
    // Takes out the last handler equal to (receiver, operation); nothing when there is none.
    void remove(const void* receiver, std::string_view operation) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
            if (it->receiver == receiver && it->operation == operation) {
                handlers_.erase(std::next(it).base());
                return;
            }
    }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }

    // Every handler subscribed when the event is raised runs, even if one of them changes the list. A handler
    // may raise the event again (a handler that rubs its own mask reaches the next scan): the inner raise
    // works on its own snapshot, so the outer one's is never cleared under it.
    void raise(Args... args) {
        std::vector<Handler> snapshot;
        snapshot.swap(spare_);
        snapshot.assign(handlers_.begin(), handlers_.end());
        for (auto& h : snapshot)
            if (h.call) h.call(args...);
        snapshot.clear();
        if (snapshot.capacity() > spare_.capacity()) spare_.swap(snapshot);
    }

private:
    std::vector<Handler> handlers_;
    std::vector<Handler> spare_;  // the snapshot's buffer between raises, so raising allocates only the first time
};

}  // namespace game
