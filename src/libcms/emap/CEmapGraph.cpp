/*
 * Builds and edits one tree of nodes held under a root that lives as long as the graph. Every link
 * is kept twice, as a child entry in the container and as a parent entry in the node, so adding
 * and removing touch both sides in a fixed order. Lookups and reordering work directly on the
 * containers' child lists.
 */
#include "libcms/emap/CEmapGraph.h"

#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

CEmapGraph::CEmapGraph(std::string_view name, std::string_view nodeUuid)
    : m_root(std::make_unique<CEmapNodeRoot>(name, nodeUuid)) {}

CEmapGraph::~CEmapGraph() = default;

int CEmapGraph::AddNode(CEmapNodeContainer* container, CEmapNode* node) {
    assert(m_root != nullptr);
    if (!container || !node) return 0;
    // A node the container refuses gets no parent link either: it stays the
    // caller's, untouched.
    if (!container->AddChild(node)) return 0;
    // Comes second because AddChild looks for cycles through the parent links as they stood before
    // this one.
    return node->AddParent(container) ? 1 : 0;
}

bool CEmapGraph::RemoveNode(CEmapNodeContainer* container, CEmapNode* node) {
    if (!node || node == m_root.get()) return false;
    if (!container) return node->GetParent() == nullptr;
    // Must run before RemoveChild, which deletes the node; afterwards the pointer is dead.
    node->RemoveParent(container);
    container->RemoveChild(node);
    return true;
}

bool CEmapGraph::IsChildNameUnique(CEmapNodeContainer* container, const char* name) const {
    const EmapChildList* ChildList = container ? container->GetChildList() : nullptr;
    const char* Name = name;
    assert(ChildList && Name && (std::strlen(Name) > 0));
    for (const CEmapNode* child : *ChildList) {
        if (child->Name() == Name) return false;
    }
    return true;
}

bool CEmapGraph::MoveChild(CEmapNodeContainer* container, CEmapNode* node, int direction) {
    if (!container || !node || (direction != 0 && direction != 1)) return false;
    EmapChildList& children = *container->GetChildList();
    std::size_t at = 0;
    while (at < children.size() && children[at] != node) ++at;
    if (at == children.size()) return true;
    if (direction == 0) {
        if (at == 0) return true;
        // With children A, B, C, moving C towards the front gives A, C, B.
        std::swap(children[at - 1], children[at]);
    } else {
        if (at + 1 == children.size()) return true;
        std::swap(children[at], children[at + 1]);
    }
    return true;
}

CEmapNode* CEmapGraph::FindNodeByUuid(const char* uuid) const {
    if (!uuid) return nullptr;
    // Pre-order without recursion: a node before its children, children in
    // list order.
    std::vector<CEmapNode*> pending{m_root.get()};
    while (!pending.empty()) {
        CEmapNode* node = pending.back();
        pending.pop_back();
        if (node->NodeUuid() == uuid) return node;
        if (const EmapChildList* children = node->GetChildList()) {
            // The stack pops its last entry first, so children go on in reverse: for A, B the
            // pushes are B, A, and A with its whole subtree is visited before B.
            for (auto it = children->rbegin(); it != children->rend(); ++it) pending.push_back(*it);
        }
    }
    return nullptr;
}
