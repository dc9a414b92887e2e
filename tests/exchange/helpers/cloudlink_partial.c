/* A point-cloud library without LASGetLastError: callers must refuse it. */
int ReadLASFileOpen(const char* path) { return path != 0; }
int ReadLASHeader(void* header) { return header != 0; }
int ReadLASNextPoints(void* batch) { return batch != 0 && 0; }
void ReadLASFileClose(void) {}
