#pragma once
// Everything of the file layer at once: paths, streams, the file calls, temporary
// names, mappings, disk space, known folders and profiles.

#include "platform/fs/DiskSpace.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileMapping.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/Path.h"
#include "platform/fs/Profile.h"
#include "platform/fs/TempFiles.h"
