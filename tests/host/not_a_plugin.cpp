// A shared library that exports nothing a VST3 host looks for.
extern "C" int notAPluginAnswer() { return 42; }
