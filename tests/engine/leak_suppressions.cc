// What the toolkit's GL set-up allocated when the display was opened belongs to the GL library.
// Once the engine has been loaded at run time, that library is torn down before the leak check at
// the process's exit, so those blocks look lost, although nothing of ours holds them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:XextAddDisplay\nleak:libGLX_mesa\nleak:swrast_dri\n";
}
