#pragma once
// The console app launched on the headless host with its appliance list shown, and the screens of
// the detail, console and performance folders pushed onto the list's navigation stack from the
// storyboard "Main", as their openers push them.

#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Shared/Views/Details/DetailTableViewController.h"
#include "Shared/Views/Lists/HeaderTitleView.h"
#include "Shared/Views/Settings/Passcode.h"
#include "tests/Shared/Application/AppTesting.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace screen_testing {

// One row as the table shows it.
struct ShownRow {
    std::string header;  // the section's header
    std::string text;
    std::string detail;
    ui::TableViewCellAccessoryType accessory = ui::TableViewCellAccessoryType::None;
    ui::TableViewCellSelectionStyle selection = ui::TableViewCellSelectionStyle::Default;
    friend bool operator==(const ShownRow&, const ShownRow&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << "[" << row.header << "] " << row.text << " | " << row.detail << " accessory "
               << static_cast<int>(row.accessory) << " selection " << static_cast<int>(row.selection);
}

class ScreenTest : public app_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The first-run intro would cover the screens.
        defaults()->setBool(true, vko::ShowedPreviewKey);
        launch();
    }

    std::shared_ptr<ui::NavigationController> navigation() const {
        auto tabs = rootAs<ui::TabBarController>();
        if (!tabs || tabs->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    }

    // The scene made from the storyboard, set up, pushed (animated) and shown.
    template <typename T>
    std::shared_ptr<T> push(const std::string& scene, const std::function<void(T&)>& setUp = {}) {
        auto board = ui::Storyboard::storyboardWithName(vko::MainStoryboardName);
        auto screen =
            board ? std::dynamic_pointer_cast<T>(board->instantiateViewControllerWithIdentifier(scene)) : nullptr;
        EXPECT_TRUE(screen) << scene;
        auto nav = navigation();
        EXPECT_TRUE(nav);
        if (!screen || !nav) return nullptr;
        if (setUp) setUp(*screen);
        nav->pushViewController(screen, true);
        host->advance(1);
        return screen;
    }

    // Every row of the screen's table, through its data source.
    static std::vector<ShownRow> shownRows(vko::DetailTableViewController& screen) {
        std::vector<ShownRow> rows;
        auto table = screen.tableView();
        if (!table) return rows;
        for (long s = 0; s < table->numberOfSections(); ++s) {
            for (long r = 0; r < table->numberOfRowsInSection(s); ++r) {
                auto cell = screen.cellForRowAtIndexPath(*table, ui::IndexPath::forRow(r, s));
                if (!cell) continue;
                rows.push_back({screen.titleForHeaderInSection(*table, s).value_or("?"),
                                cell->textLabel()->text().value_or(""), cell->detailTextLabel()->text().value_or(""),
                                cell->accessoryType(), cell->selectionStyle()});
            }
        }
        return rows;
    }

    // An appliance record in the app's store.
    static vko::VKOPtr makeRecord(const std::string& name, const std::string& address, bool demo = false,
                                  const std::optional<std::string>& username = std::nullopt,
                                  const std::optional<std::string>& password = std::nullopt) {
        auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        record->setName(name);
        record->setAddress(address);
        record->setDemo(demo ? 1 : 0);
        record->setUsername(username);
        if (password) record->setPassword(password);
        return record;
    }

    // The two lines of the screen's navigation title view.
    static std::string headerTitleOf(ui::ViewController& screen) {
        auto label = vko::headerTitleLabel(screen);
        return label ? label->text().value_or("") : "<no title view>";
    }
    static std::string headerSubtitleOf(ui::ViewController& screen) {
        auto label = vko::headerSubtitleLabel(screen);
        return label ? label->text().value_or("") : "<no title view>";
    }

    bool logged(const std::string& line) const {
        return std::find(sdk->lines.begin(), sdk->lines.end(), line) != sdk->lines.end();
    }

    void snapshot(const std::string& name) { saveGalleryPicture(name); }
};

}  // namespace screen_testing
