#include "Public/BgTableView.h"
