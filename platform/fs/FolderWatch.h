#pragma once
// A watch on the files of one folder: its descriptor becomes readable once a
// file there was put in place (written and closed, renamed or moved in, or
// made), so that a window can wait for it with WatchReadable instead of
// looking at the files on a timer. It says that something came, not what:
// the owner looks at the files it cares about then.

#include <string>

class CFolderWatch {
public:
    CFolderWatch() = default;
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Watches the folder at native path (any watch before ends). False when the
    // system cannot watch it (no such folder, no watches left).
    bool Start(const std::string& nativeFolder);
    void Stop();
    // The folder watched ("" none) and the descriptor to wait on (-1 none).
    const std::string& Folder() const { return m_folder; }
    int Descriptor() const { return m_fd; }
    // Reads what came, without waiting, so that the descriptor rests until the
    // next change; true when something had come.
    bool Drain();

private:
    int m_fd = -1;
    std::string m_folder;
};
