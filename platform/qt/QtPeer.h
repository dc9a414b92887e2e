#pragma once
// The Qt peer's face to the rest of the program. No Qt type appears here: the
// programs and the testkit start and stop the peer through these calls only.

// Creates the application object (offscreen when QT_QPA_PLATFORM says so) and
// puts numeric formatting back to the C locale, which Qt takes from the
// environment. False when no display can be opened.
bool StartQtPeer(int& argc, char** argv);
void StopQtPeer();
bool IsQtPeerRunning();
// The peer as the window system's host (null until started): the testkit
// hands it the windows and lets it run events.
class IUiHost* GetQtUiHost();
