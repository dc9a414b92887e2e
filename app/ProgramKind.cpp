/*
 * Holds the flag that ProgramText tests on each call; false selects editorText.
 */
#include "app/ProgramKind.h"

bool g_ViewerProgram = false;
