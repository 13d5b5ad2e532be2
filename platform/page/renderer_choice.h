#pragma once

namespace velmo::platform {

// Picks how the engine draws pages before the first view is made. Private to the page layer.
//
// The engine's buffer-sharing renderer sets up GL in the runtime's process even where the machine
// has no render node, and then draws in software all the same: about 120 ms of every launch and
// 60 MB that nothing uses. Its switch is known to be sound in the engine versions up to 2.50 and
// is reported to crash 2.52, so it is set only there, only without a render node, and never over
// a value that the user has set. This can go once the engine skips the set-up without a render
// node by itself.
void ChoosePageRenderer();

// The rule itself, for an engine version, whether the user has set the switch, and whether the
// machine has a render node.
bool ShouldSkipBufferRenderer(unsigned major, unsigned minor, bool user_set, bool render_node);

}  // namespace velmo::platform
