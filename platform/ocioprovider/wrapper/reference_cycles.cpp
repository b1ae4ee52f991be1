// SPDX-License-Identifier: BSD-3-Clause
// The search for reference cycles in a configuration, done before any processor is asked for.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configuration.h"

namespace ociowrapper {
namespace {

// A node is one named item of the configuration, its key the kind and the canonical name.
enum class Kind { kColorSpace, kNamedTransform, kLook, kViewTransform };

// The order compares kind first, then name, so a look and a colour space of the same name remain
// separate nodes. FindReferenceCycle uses it both for its map and, by testing both ways round, for
// equality.
struct Node {
    Kind kind;
    std::string name;
    bool operator<(const Node& other) const { return kind != other.kind ? kind < other.kind : name < other.name; }
};

// Works out the edges of the graph on demand from the configuration. It keeps only a reference to
// that configuration, which must outlive it.
class ReferenceGraph {
public:
    explicit ReferenceGraph(const OCIO::Config& config) : config_(config), context_(config.getCurrentContext()) {}

    // The items whose transforms the node's own transforms use.
    std::vector<Node> ReferencesOf(const Node& node) const {
        // The list may name the same node more than once; the search copes, because a node already
        // finished is passed over.
        std::vector<Node> references;
        switch (node.kind) {
            case Kind::kColorSpace:
                if (OCIO::ConstColorSpaceRcPtr space = config_.getColorSpace(node.name.c_str())) {
                    // Both directions count, since a cycle may lie in just one of them. A
                    // direction that is not defined comes back null, and Collect ignores it.
                    Collect(space->getTransform(OCIO::COLORSPACE_DIR_TO_REFERENCE), references);
                    Collect(space->getTransform(OCIO::COLORSPACE_DIR_FROM_REFERENCE), references);
                }
                break;
            case Kind::kNamedTransform:
                if (OCIO::ConstNamedTransformRcPtr named = config_.getNamedTransform(node.name.c_str())) {
                    Collect(named->getTransform(OCIO::TRANSFORM_DIR_FORWARD), references);
                    Collect(named->getTransform(OCIO::TRANSFORM_DIR_INVERSE), references);
                }
                break;
            case Kind::kLook:
                if (OCIO::ConstLookRcPtr look = config_.getLook(node.name.c_str())) {
                    // The process space is a reference of its own, whatever the look's transforms
                    // contain.
                    AddSpace(look->getProcessSpace(), references);
                    Collect(look->getTransform(), references);
                    Collect(look->getInverseTransform(), references);
                }
                break;
            case Kind::kViewTransform:
                if (OCIO::ConstViewTransformRcPtr view = config_.getViewTransform(node.name.c_str())) {
                    Collect(view->getTransform(OCIO::VIEWTRANSFORM_DIR_TO_REFERENCE), references);
                    Collect(view->getTransform(OCIO::VIEWTRANSFORM_DIR_FROM_REFERENCE), references);
                }
                break;
        }
        return references;
    }

    // Every named item, so a cycle is found whether or not anything uses it yet.
    std::vector<Node> AllNodes() const {
        std::vector<Node> nodes;
        // The widest search options are used, so scene and display spaces are listed, inactive
        // ones included.
        for (int i = 0; i < config_.getNumColorSpaces(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL); ++i)
            AddSpace(config_.getColorSpaceNameByIndex(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ALL, i),
                     nodes);
        for (int i = 0; i < config_.getNumNamedTransforms(OCIO::NAMEDTRANSFORM_ALL); ++i)
            AddSpace(config_.getNamedTransformNameByIndex(OCIO::NAMEDTRANSFORM_ALL, i), nodes);
        for (int i = 0; i < config_.getNumLooks(); ++i) AddLooks(config_.getLookNameByIndex(i), nodes);
        for (int i = 0; i < config_.getNumViewTransforms(); ++i)
            AddViewTransform(config_.getViewTransformNameByIndex(i), nodes);
        return nodes;
    }

private:
    // A colour space, role or alias, or a named transform; names that resolve to nothing (typing
    // errors, context variables that are not set) lead nowhere. Context variables ($CS) are
    // resolved as OpenColorIO resolves them when it builds a processor: from the configuration's
    // environment defaults and the process environment, in the configuration's own context.
    void AddSpace(const char* given, std::vector<Node>& out) const {
        if (!given || !*given) return;
        // Kept in a string of its own because name points into it during the lookups below.
        const std::string resolved = context_ ? std::string(context_->resolveStringVar(given)) : std::string(given);
        const char* name = resolved.c_str();
        if (!*name) return;
        if (OCIO::ConstColorSpaceRcPtr space = config_.getColorSpace(name)) {
            // The name stored is the item's own, not the one given, so a role or an alias leads to
            // the same node as the space behind it. Storing the given name would split one space
            // into several nodes.
            out.push_back({Kind::kColorSpace, space->getName()});
        } else if (OCIO::ConstNamedTransformRcPtr named = config_.getNamedTransform(name)) {
            out.push_back({Kind::kNamedTransform, named->getName()});
        }
    }

    // A look list: names separated by commas (or '|' between alternatives), each perhaps with a
    // leading '+' or '-' for its direction.
    void AddLooks(const char* list, std::vector<Node>& out) const {
        if (!list) return;
        const std::string text = list;
        std::size_t start = 0;
        // Each pass handles one piece of the list. "+a, -b|c" splits into "+a", " -b" and "c",
        // which give the looks a, b and c. After the last piece, start becomes size + 1 and ends
        // the loop.
        while (start <= text.size()) {
            std::size_t end = text.find_first_of(",|", start);
            if (end == std::string::npos) end = text.size();
            std::string name = text.substr(start, end - start);
            // Signs are stripped only at the front, so a dash at the end of a name is kept. The
            // direction can be dropped because ReferencesOf follows a look's forward and inverse
            // transforms alike.
            const std::size_t first = name.find_first_not_of(" \t+-");
            const std::size_t last = name.find_last_not_of(" \t");
            // A piece made only of blanks and signs has no first character to find and is skipped.
            if (first != std::string::npos && last >= first) {
                name = name.substr(first, last - first + 1);
                if (OCIO::ConstLookRcPtr look = config_.getLook(name.c_str()))
                    out.push_back({Kind::kLook, look->getName()});
            }
            start = end + 1;
        }
    }

    void AddViewTransform(const char* name, std::vector<Node>& out) const {
        if (!name || !*name) return;
        if (OCIO::ConstViewTransformRcPtr view = config_.getViewTransform(name))
            out.push_back({Kind::kViewTransform, view->getName()});
    }

    // Adds what one transform refers to by name. Groups are opened recursively into the same list,
    // and a transform of a type without a branch here adds nothing.
    void Collect(const OCIO::ConstTransformRcPtr& transform, std::vector<Node>& out) const {
        if (!transform) return;
        if (auto group = std::dynamic_pointer_cast<const OCIO::GroupTransform>(transform)) {
            for (int i = 0; i < group->getNumTransforms(); ++i) Collect(group->getTransform(i), out);
        } else if (auto conversion = std::dynamic_pointer_cast<const OCIO::ColorSpaceTransform>(transform)) {
            AddSpace(conversion->getSrc(), out);
            AddSpace(conversion->getDst(), out);
        } else if (auto looks = std::dynamic_pointer_cast<const OCIO::LookTransform>(transform)) {
            AddSpace(looks->getSrc(), out);
            AddSpace(looks->getDst(), out);
            AddLooks(looks->getLooks(), out);
        } else if (auto display = std::dynamic_pointer_cast<const OCIO::DisplayViewTransform>(transform)) {
            // A display view refers to more than its source: the view also brings in its colour
            // space, its view transform and its looks, which are looked up in the configuration.
            AddSpace(display->getSrc(), out);
            const char* displayName = display->getDisplay();
            const char* viewName = display->getView();
            const char* space = config_.getDisplayViewColorSpaceName(displayName, viewName);
            // A view may hold this marker in place of a colour space, meaning the space named like
            // the display. Without the swap, the marker would be looked up as a name and the
            // reference lost.
            if (space && std::string(space) == OCIO::OCIO_VIEW_USE_DISPLAY_NAME) space = displayName;
            AddSpace(space, out);
            AddViewTransform(config_.getDisplayViewTransformName(displayName, viewName), out);
            AddLooks(config_.getDisplayViewLooks(displayName, viewName), out);
        }
    }

    const OCIO::Config& config_;
    const OCIO::ConstContextRcPtr context_;
};

// Gives text such as "a" -> "b" -> "a"; the arrow comes before each name but the first.
std::string Describe(const std::vector<Node>& chain) {
    std::string text;
    for (const Node& node : chain) text += (text.empty() ? "\"" : " -> \"") + node.name + "\"";
    return text;
}

}  // namespace

// Returns the first cycle found as text, or an empty string when there is none. A node missing
// from states has not been reached, kOpen means it is on the stack now, and kDone means everything
// below it has been followed.
std::string FindReferenceCycle(const OCIO::Config& config) {
    const ReferenceGraph graph(config);
    enum class State { kOpen, kDone };
    std::map<Node, State> states;
    // Depth-first with an explicit stack: a long chain of references must not exhaust this
    // thread's stack either.
    struct Frame {
        // next is the index of the reference to follow when this frame is on top again, so the
        // walk resumes where it left off.
        Node node;
        std::vector<Node> references;
        std::size_t next = 0;
    };
    for (const Node& root : graph.AllNodes()) {
        // Already reached from an earlier root, so each node has its references gathered just
        // once.
        if (states.count(root)) continue;
        std::vector<Frame> stack;
        stack.push_back({root, graph.ReferencesOf(root)});
        states[root] = State::kOpen;
        while (!stack.empty()) {
            Frame& top = stack.back();
            // All references are followed without closing a loop, so later paths that arrive here
            // need not go down again.
            if (top.next == top.references.size()) {
                states[top.node] = State::kDone;
                stack.pop_back();
                continue;
            }
            // A copy, because the push below may move the frames and leave top and anything inside
            // it dangling. For the same reason top is not used after that push.
            const Node next = top.references[top.next++];
            const auto found = states.find(next);
            if (found == states.end()) {
                states[next] = State::kOpen;
                std::vector<Node> references = graph.ReferencesOf(next);
                stack.push_back({next, std::move(references)});
            } else if (found->second == State::kOpen) {
                std::vector<Node> chain;
                bool inCycle = false;
                for (const Frame& frame : stack) {
                    // Skips the frames that merely led to the loop: with a, b, c on the stack and
                    // next equal to b, the chain keeps b and c.
                    inCycle = inCycle || !(frame.node < next || next < frame.node);
                    if (inCycle) chain.push_back(frame.node);
                }
                // Repeating the node at the end shows the loop closed; an item that refers to
                // itself gives "a" -> "a".
                chain.push_back(next);
                return Describe(chain);
            }
        }
    }
    return {};
}

}  // namespace ociowrapper
