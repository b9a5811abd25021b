#pragma once
// The UI kit's classes for a header that only names them (held by pointer, passed by reference).

#include <memory>

namespace ui {

class ActivityIndicatorView;
class BarButtonItem;
class Button;
class Control;
class GestureRecognizer;
class ImageView;
class Label;
class NavigationBar;
class NavigationController;
class NavigationItem;
class PageControl;
class PageViewController;
class RefreshControl;
class ScrollView;
class SearchBar;
class SearchDisplayController;
class SegmentedControl;
class TableView;
class TableViewCell;
class TapGestureRecognizer;
class TextField;
class TextView;
class Touch;
class View;
class ViewController;
class Window;

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;
using TableViewCellPtr = std::shared_ptr<TableViewCell>;
using ViewControllerPtr = std::shared_ptr<ViewController>;
using ViewPtr = std::shared_ptr<View>;
using WindowPtr = std::shared_ptr<Window>;

}  // namespace ui
