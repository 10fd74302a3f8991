// The level editor program: the machine's options, then the editor's run.
#include "editor/editor.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    PlatformStart(argc, argv, "zelvanor-editor");
    RunEditor();
}
