#pragma once
// The session's queues of run and sync events (session/event_queue.h): each takes the events
// of its runs as their listener and hands them on from a delivery task of its own.

#include "engine/run_events.h"
#include "engine/sync_events.h"
#include "session/event_queue.h"

namespace quill {

class RunEventQueue : public RunListener,
                      public EventQueue<RunEvent, RunListener, &RunListener::runEvent> {
  public:
    void runEvent(const RunEvent& event) override { take(event); }
};

class SyncEventQueue : public SyncListener,
                       public EventQueue<SyncEvent, SyncListener, &SyncListener::syncEvent> {
  public:
    void syncEvent(const SyncEvent& event) override { take(event); }
};

}  // namespace quill
