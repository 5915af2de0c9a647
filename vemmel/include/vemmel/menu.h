#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/result.h"

namespace vemmel {

class AppShell;

namespace detail {
struct MenuItemState;
struct MenuState;
struct ShellAccess;
}  // namespace detail

enum class MenuItemKind { Plain, Check };

// What one item shows: the portable description the platforms render.
struct MenuItemData {
    std::string id;
    std::string text;
    MenuItemKind kind = MenuItemKind::Plain;
    bool enabled = true;
    bool checked = false;  // check items only
    std::optional<std::string> accelerator;

    bool operator==(const MenuItemData&) const = default;
};

using MenuId = std::uint64_t;

// A menu as the platforms render it: its items in display order.
struct MenuData {
    MenuId id = 0;
    std::vector<MenuItemData> items;

    bool operator==(const MenuData&) const = default;
};

// One menu item. A handle: copies refer to the same item, whose check mark
// the menu layer keeps.
class MenuItem {
  public:
    // A plain item.
    static Result<MenuItem> with_id(const AppShell& app, std::string id, std::string text,
                                    bool enabled, std::optional<std::string> accelerator);
    // A check item whose mark the menu layer reverses on every choice.
    static Result<MenuItem> check_with_id(const AppShell& app, std::string id, std::string text,
                                          bool enabled, bool checked,
                                          std::optional<std::string> accelerator);

    const std::string& id() const;
    // A copy of the item's description, with its current check mark.
    MenuItemData description() const;

  private:
    friend struct detail::ShellAccess;
    explicit MenuItem(std::shared_ptr<detail::MenuItemState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::MenuItemState> state_;
};

// A menu of items in the given order. A handle like MenuItem.
class Menu {
  public:
    static Result<Menu> with_items(const AppShell& app, std::vector<MenuItem> items);

    MenuId id() const;
    MenuData description() const;

  private:
    friend struct detail::ShellAccess;
    explicit Menu(std::shared_ptr<detail::MenuState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::MenuState> state_;
};

// A menu event: the id of the chosen item.
struct MenuChoice {
    std::string id;
    bool operator==(const MenuChoice&) const = default;
};

}  // namespace vemmel
