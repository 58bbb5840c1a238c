/*
 * Keeps one process-wide state in a function-local static and makes its client on first request,
 * so later callers share that connection until reset().
 */
#include "RarovApi/ProcessState.h"

#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "net/TcpClient.h"

namespace rarov {

ProcessState& ProcessState::get() {
    static ProcessState state;
    return state;
}

std::shared_ptr<TcpClient> ProcessState::client() {
    if (!tcpClient) tcpClient = std::make_shared<TcpClient>();
    return tcpClient;
}

void ProcessState::reset() {
    ProcessState& s = get();
    // Cancel first: the assignment below discards the timer's id.
    if (s.SCHEDULER_COLLECT) {
        if (auto* d = eng::Director::peekInstance()) d->getScheduler()->unschedule(*s.SCHEDULER_COLLECT);
    }
    s = ProcessState{};
}

}  // namespace rarov
