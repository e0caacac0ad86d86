// The application's message processing, as long work reaches it. A run calls ProcessMessages
// between records; the user-interface toolkit installs a hook that handles pending messages
// (repaints, a click on the progress dialog's cancel button). Without a hook nothing happens.
//
//   vela::platform::SetMessageHook([&] { loop.RunPending(); });
//   vela::platform::ProcessMessages(300);  // at most one round per 300 ms
#pragma once

#include <functional>

namespace vela::platform {

using MessageHook = std::function<void()>;

// Installs the hook (an empty function removes it) and returns the previous one.
MessageHook SetMessageHook(MessageHook hook);

// Calls the hook when at least least_interval_ms milliseconds have passed since the last call
// that ran it (the first call always runs it). Cheap enough to call once per record. An
// exception from the hook reaches the caller. Called on the user-interface thread only.
void ProcessMessages(int least_interval_ms);

}  // namespace vela::platform
