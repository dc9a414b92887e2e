#pragma once
// Which of the two programs runs: the editor or the viewer. The viewer's tool
// windows say a few things in English and use their own resources.

extern bool g_ViewerProgram;   // set once at start-up by the viewer

// editorText, or viewerText in the viewer.
inline const char* ProgramText(const char* editorText, const char* viewerText)
{
    return g_ViewerProgram ? viewerText : editorText;
}
