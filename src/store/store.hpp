#pragma once

// The save directory with its settings and scores, and the file layer.
#include "store/files.hpp"
#include "store/save_dir.hpp"
#include "store/scores.hpp"
#include "store/settings.hpp"
