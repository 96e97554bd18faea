// CDashboardMenuNode: one entry of a dashboard menu tree.
#include <utility>

#include "dashboards/dashboard_menu.h"

void CDashboardMenuNode::addChild(std::unique_ptr<CDashboardMenuNode> node) {
  node->parent = this;
  children.push_back(std::move(node));
}

// Clears the id, CUID, parent id, children and localized names, but keeps name, URL, style, flags
// and ordering as they were; clearing children destroys the whole owned subtree.
void CDashboardMenuNode::reset() {
  objectId = 0;
  cuid.clear();
  parentId = 0;
  children.clear();
  localizedNames.clear();
}

// Children are moved, not copied: other is left with none, and each moved child's parent is
// pointed here. The parent pointer is copied from other, so this node points at other's parent
// without being among that parent's children.
void CDashboardMenuNode::copyFrom(CDashboardMenuNode& other) {
  children = std::move(other.children);
  other.children.clear();
  for (auto& child : children) {
    if (child) child->parent = this;
  }
  name = other.name;
  url = other.url;
  linkType = other.linkType;
  style = other.style;
  domain = other.domain;
  categories = other.categories;
  defaultPage = other.defaultPage;
  helpId = other.helpId;
  description = other.description;
  objectId = other.objectId;
  cuid = other.cuid;
  parentId = other.parentId;
  parent = other.parent;
  editable = other.editable;
  ordering = other.ordering;
  childrenChanged = other.childrenChanged;
  selected = other.selected;
  expanded = other.expanded;
  mergeMark = other.mergeMark;
  matched = other.matched;
  localizedNames = other.localizedNames;
}

// Shell sort on ordering with gaps 3 then 1; the final gap-1 pass is an insertion sort, so the
// list ends ascending. The gap-3 pass may reorder equal orderings. Example: orderings 3,1,2 skip
// the gap-3 pass (fewer than four children) and end as 1,2,3.
void CDashboardMenuNode::sortChildren() {
  // Slots emptied by a merge sort as ordering 0; sorted trees never hold any.
  auto orderingAt = [this](std::size_t i) { return children[i] ? children[i]->ordering : 0; };
  for (std::size_t gap : {std::size_t{3}, std::size_t{1}}) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      std::size_t j = i;
      while (j >= gap && orderingAt(j - gap) > orderingAt(j)) {
        std::swap(children[j - gap], children[j]);
        j -= gap;
      }
    }
  }
}
