#pragma once

#include "platform/dispatch/DispatchTypes.h"

#include <memory>
#include <string>
#include <thread>

namespace platform::dispatch {

class RunLoop;

// A named thread: the only way product code starts a thread. The body runs at once on the new thread; a
// body that serves events runs its run loop (RunLoop::current()->run()) until someone stops it.
//
// For the virtual-time harness a thread counts as busy while its body runs, except while its run loop waits
// for work; sim::VirtualScheduler waits for every such thread to be idle after each step, so a thread must
// not block on something only the test thread would do next.
class Thread {
public:
    static std::shared_ptr<Thread> start(std::string name, QoS qos, Task body);

    const std::string& name() const { return name_; }
    QoS qos() const { return qos_; }
    // The thread's run loop (made when the thread starts).
    std::shared_ptr<RunLoop> runLoop() const { return runLoop_; }
    // Waits for the body to return. Calling it from the thread itself does nothing.
    void join();
    // The name given to the calling thread ("main" for the main thread, empty for threads not started here).
    static std::string currentName();

    Thread(std::string name, QoS qos);
    // Detaches a thread that was not joined; the thread keeps running.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

private:
    std::string name_;
    QoS qos_;
    std::shared_ptr<RunLoop> runLoop_;
    std::thread thread_;
};

} // namespace platform::dispatch
