// Qt's own pooled threads (painting and fonts of the strips and the preview) synchronise inside Qt, which the
// thread checker of tsan builds cannot see: races reported within Qt's libraries are not ours.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n";
}
