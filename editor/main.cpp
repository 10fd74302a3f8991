// The level editor program: the machine's options, then the editor's run.
#include "editor/editor.h"
#include "platform/run.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv, {"zelvanor-editor", RunEditor});
}
