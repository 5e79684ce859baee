#include "platform/dispatch/Thread.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

#include <pthread.h>

namespace platform::dispatch {

namespace detail {
std::shared_ptr<void> registerThread(const std::shared_ptr<RunLoop>& loop);
void enterThread(const std::shared_ptr<RunLoop>& loop, const std::shared_ptr<void>& record);
void unregisterThread();
} // namespace detail

namespace {
thread_local std::string threadName;

// The kernel keeps at most 15 bytes of a thread name; cut at a character boundary of the UTF-8 text.
std::string kernelName(const std::string& name) {
    constexpr std::size_t limit = 15;
    if (name.size() <= limit) {
        return name;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}
} // namespace

Thread::Thread(std::string name, QoS qos)
    : name_(std::move(name)), qos_(qos), runLoop_(std::make_shared<RunLoop>(false)) {}

Thread::~Thread() {
    if (thread_.joinable()) {
        thread_.detach();
    }
}

std::shared_ptr<Thread> Thread::start(std::string name, QoS qos, Task body) {
    auto thread = std::make_shared<Thread>(std::move(name), qos);
    // Registered before the thread exists, so the harness counts it busy from this moment.
    auto loop = thread->runLoop_;
    auto record = detail::registerThread(loop);
    thread->thread_ = std::thread([loop, record, name = thread->name_, body = std::move(body)] {
        detail::enterThread(loop, record);
        threadName = name;
        pthread_setname_np(pthread_self(), kernelName(name).c_str());
        body();
        detail::unregisterThread();
    });
    return thread;
}

void Thread::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

std::string Thread::currentName() {
    if (!threadName.empty()) {
        return threadName;
    }
    return scheduler().isMainThread() ? "main" : "";
}

} // namespace platform::dispatch
