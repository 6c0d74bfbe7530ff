#pragma once

#include <memory>
#include <string_view>

#include "libcms/emap/CEmapNode.h"

// One profile's e-map graph: a tree below its root, which it owns. The
// dialogs that name nodes ask IsChildNameUnique before they change anything;
// the graph itself enforces no naming rule. One thread.
class CEmapGraph {
public:
    CEmapGraph(std::string_view name, std::string_view nodeUuid);
    ~CEmapGraph();
    CEmapGraph(const CEmapGraph&) = delete;
    CEmapGraph& operator=(const CEmapGraph&) = delete;

    CEmapNodeRoot* Root() const { return m_root.get(); }

    // Adds node as container's last child: 1 when both links are made, else
    // 0. The graph owns the node once it has been added; a node that was not
    // added stays the caller's.
    int AddNode(CEmapNodeContainer* container, CEmapNode* node);
    // Deletes node with its subtree from container. Refuses the root; with a
    // null container only a node without a parent is "removed" (nothing
    // changes).
    bool RemoveNode(CEmapNodeContainer* container, CEmapNode* node);
    // True when no direct child of container has exactly this NAME (bytes,
    // case-sensitive). The container must have a child list and the name must
    // not be empty.
    bool IsChildNameUnique(CEmapNodeContainer* container, const char* name) const;
    // Swaps node with its neighbour towards the front (direction 0) or the end
    // (1) of container's children. A node at that end, or not among the
    // children, stays where it is (true).
    bool MoveChild(CEmapNodeContainer* container, CEmapNode* node, int direction);
    // The first node in pre-order whose NODE_UUID equals uuid; null if none.
    CEmapNode* FindNodeByUuid(const char* uuid) const;

private:
    std::unique_ptr<CEmapNodeRoot> m_root;
};
