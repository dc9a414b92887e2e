#pragma once
// The backup settings are part of the model now.
#include "app/BackupSettings.h"
