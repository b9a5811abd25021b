#include "Shared/Views/ResourceGroups/RGListViewController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Format.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/FeedEntries.h"

namespace vko {

std::optional<size_t> stateCountIndex(const std::string& state) {
    if (state == "operating" || state == "running") return 0;
    if (state == "not available" || state == "not activated") return 1;
    if (state == "alert") return 2;
    if (state == "error") return 3;
    return std::nullopt;
}

std::optional<std::string> groupColorImageName(const std::string& color) {
    static const std::pair<const char*, const char*> table[] = {
        {"Cyan", "rg_cyan"},     {"Green", "rg_green"},   {"Red", "rg_red"},
        {"Purple", "rg_purple"}, {"Blue", "rg_blue"},     {"Grey", "rg_grey"},
        {"Yellow", "rg_yellow"}, {"Orange", "rg_orange"}, {"Pink", "rg_pink"},
    };
    for (const auto& [name, image] : table) {
        if (color == name) return std::string(image);
    }
    return std::nullopt;
}

RGListCell::RGListCell(std::string reuseIdentifier)
    : ui::TableViewCell(Private{}, ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      groupNameLabel(std::make_shared<ui::Label>()),
      goodCountLabel(std::make_shared<ui::Label>()),
      offCountLabel(std::make_shared<ui::Label>()),
      alertCountLabel(std::make_shared<ui::Label>()),
      errorCountLabel(std::make_shared<ui::Label>()),
      resourceCountLabel(std::make_shared<ui::Label>()),
      groupTag(std::make_shared<ui::ImageView>()) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    groupNameLabel->setFont(systemFontOfSize(17));
    resourceCountLabel->setFont(systemFontOfSize(12));
    resourceCountLabel->setTextColor(gfx::Color::grayColor());
    resourceCountLabel->setTextAlignment(gfx::TextAlignment::Right);
    contentView()->addSubview(groupTag);
    contentView()->addSubview(groupNameLabel);
    contentView()->addSubview(resourceCountLabel);
    const gfx::Color dots[] = {dashboardGreen(), dashboardGrey(), dashboardYellow(), dashboardRed()};
    const std::shared_ptr<ui::Label> labels[] = {goodCountLabel, offCountLabel, alertCountLabel, errorCountLabel};
    for (size_t i = 0; i < 4; ++i) {
        auto dot = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
        dot->setBackgroundColor(dots[i]);
        dot->layer()->setCornerRadius(5);
        countDots_.push_back(dot);
        contentView()->addSubview(dot);
        labels[i]->setFont(systemFontOfSize(14));
        contentView()->addSubview(labels[i]);
    }
    clearStateCounts();
}

void RGListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto size = contentView()->bounds().size;
    groupTag->setFrame({12, 12, 8, size.height - 24});
    groupNameLabel->setFrame({30, 10, size.width - 140, 24});
    resourceCountLabel->setFrame({size.width - 112, 12, 100, 20});
    const std::shared_ptr<ui::Label> labels[] = {goodCountLabel, offCountLabel, alertCountLabel, errorCountLabel};
    double column = (size.width - 30) / 4;
    for (size_t i = 0; i < 4; ++i) {
        double x = 30 + column * static_cast<double>(i);
        countDots_[i]->setFrame({x, 48, 10, 10});
        labels[i]->setFrame({x + 16, 43, column - 20, 20});
    }
}

void RGListCell::setResourceCount(long count) {
    resourceCountLabel->setText(count == 1 ? std::string("1 Resource") : base::format("%li Resources", count));
}

void RGListCell::setGroupColor(const std::string& color) {
    auto image = groupColorImageName(color);
    groupTag->setImage(image ? bundleImageNamed(*image) : nullptr);
}

void RGListCell::setStateCounts(const StateCounts& counts) {
    goodCountLabel->setText(std::to_string(counts[0]));
    offCountLabel->setText(std::to_string(counts[1]));
    alertCountLabel->setText(std::to_string(counts[2]));
    errorCountLabel->setText(std::to_string(counts[3]));
}

void RGListCell::clearStateCounts() {
    for (const auto& label : {goodCountLabel, offCountLabel, alertCountLabel, errorCountLabel}) label->setText("-");
}

RGListViewController::RGListViewController()
    : FeedListViewController(Settings{.screenName = "RGListViewController",
                                      .headerTitle = "Resource Groups",
                                      .feedType = "Group",
                                      .zone = PublishedZone::UTC,
                                      .searchable = false,
                                      .createsRestData = false}) {}

FeedListViewController::Builder RGListViewController::contentBuilder() {
    return [](const xml::Element& root) -> Applier {
        auto found = contentElementsOfFeed(root, "Group");
        return [found](FeedListViewController& screen) { static_cast<RGListViewController&>(screen).groups = found; };
    };
}

void RGListViewController::resetLists() { groups.clear(); }

void RGListViewController::registerCells(ui::TableView& table) {
    table.registerCellBuilder(RGListCell::Identifier,
                              [](const std::string& identifier) { return std::make_shared<RGListCell>(identifier); });
}

void RGListViewController::processStates(const std::vector<xml::Element>& links, StateCounts& counts,
                                         bool managedSystems, const VKOPtr& vko) {
    auto client = RESTHandler::sharedInstance();
    const char* suffix = managedSystems ? "/quick/State" : "/quick/PartitionState";
    for (const auto& link : links) {
        auto href = link.attributeNamed("href");
        if (!href) continue;
        auto state = client->fetchDataFromAtomLink(*href + suffix, vko);
        if (!state) continue;
        if (auto index = stateCountIndex(*state)) ++counts[*index];
    }
}

long RGListViewController::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(groups.size()); }

ui::TableViewCellPtr RGListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RGListCell>(
        table.dequeueReusableCellWithIdentifier(RGListCell::Identifier, indexPath));
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<long>(groups.size())) return cell;
    const auto& group = groups[static_cast<size_t>(indexPath.row)];
    cell->groupNameLabel->setText(textAt(group, "GroupName"));
    cell->setAccessibilityLabel(textAt(group, "GroupName"));
    cell->setGroupColor(textAt(group, "GroupColor"));
    auto partitions = group.childNamed("AssociatedLogicalPartitions").childrenNamed("link");
    auto servers = group.childNamed("AssociatedVirtualIOServers").childrenNamed("link");
    auto systems = group.childNamed("AssociatedManagedSystems").childrenNamed("link");
    cell->setResourceCount(static_cast<long>(partitions.size() + servers.size() + systems.size()));
    cell->clearStateCounts();
    unsigned long configuration = ++cell->configuration;
    std::weak_ptr<RGListCell> weakCell = cell;
    auto record = vko;
    base::dispatch::async(base::dispatch::globalQueue(), [=] {
        StateCounts counts{0, 0, 0, 0};
        processStates(partitions, counts, false, record);
        processStates(servers, counts, false, record);
        processStates(systems, counts, true, record);
        base::dispatch::async(base::dispatch::mainQueue(), [weakCell, configuration, counts] {
            auto shown = weakCell.lock();
            if (shown && shown->configuration == configuration) shown->setStateCounts(counts);
        });
    });
    return cell;
}

double RGListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return RGListCell::RowHeight;
}

}  // namespace vko
