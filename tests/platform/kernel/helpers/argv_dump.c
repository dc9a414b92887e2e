/* A stand-in sibling program for the launch tests: writes its arguments, each
   ended by a NUL byte, to argv.out in its working folder. It writes a temporary
   name first and renames it, so the file appears complete. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    int fd = open("argv.out.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    for (int i = 1; i < argc; ++i)
        if (write(fd, argv[i], strlen(argv[i]) + 1) < 0) return 1;
    close(fd);
    return rename("argv.out.tmp", "argv.out") != 0;
}
