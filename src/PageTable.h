#pragma once

#include "LeftView/PageIds.h"

#include <array>
#include <functional>
#include <memory>

struct AppServices;
class ViewDelegate;

// How to make the bare controller of one page from the program's services. An empty factory, or
// one that answers nullptr, makes no page, and the shell leaves that place empty.
using PageFactory = std::function<std::shared_ptr<ViewDelegate>(const AppServices&)>;

// The page table: the factory of every page, at the index of its id. The shell makes the pages from
// it in id order when it builds the window.
using PageTable = std::array<PageFactory, PageId::count>;

// The program's own ten pages.
PageTable productPageTable();
