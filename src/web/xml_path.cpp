/*
 * Walks a slash-separated path through an XML node table, one step at a time. The loop in
 * findXmlNode cuts out each step; the first is matched against the root, later ones start from the
 * node reached so far, the only result carried along. Node number 0 stands for failure throughout,
 * so the first step that yields it ends the search.
 */
#include "web/xml_path.h"

namespace quill {
namespace {

constexpr std::uint64_t kNoNumber = ~std::uint64_t{0};

// A decimal number of digits only; kNoNumber for anything else or past 32 bits.
std::uint64_t stepNumber(std::string_view digits) {
    // Ten digits reach at most 9999999999, which 64 bits hold without wrapping. That can still
    // exceed 32 bits, so existing() compares the number with the node count before narrowing it.
    if (digits.empty() || digits.size() > 10) {
        return kNoNumber;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return kNoNumber;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::uint32_t existing(const XmlNodeTable& table, std::uint64_t number) {
    return number <= table.nodeCount() && table.exists(static_cast<std::uint32_t>(number))
               ? static_cast<std::uint32_t>(number)
               : 0;
}

std::uint32_t firstStep(const XmlNodeTable& table, std::string_view step) {
    const std::uint32_t root = table.rootIndex();
    if (table.bytes(table.node(root).name) == step) {
        return root;
    }
    if (step.starts_with("@#")) {
        const std::uint64_t number = stepNumber(step.substr(2));
        return number == 0 ? root : existing(table, number);
    }
    if (step.starts_with('@')) {
        return stepNumber(step.substr(1)) == 1 ? root : 0;
    }
    return 0;
}

std::uint32_t nextStep(const XmlNodeTable& table, std::uint32_t current, std::string_view step) {
    const auto children = table.children(table.node(current));
    // "@#" must be tried before "@", which it also starts with. Unlike in the first step, "@#0"
    // fails here.
    if (step.starts_with("@#")) {
        const std::uint64_t number = stepNumber(step.substr(2));
        return number == kNoNumber ? 0 : existing(table, number);
    }
    if (step.starts_with('@')) {
        const std::uint64_t n = stepNumber(step.substr(1));
        // kNoNumber exceeds the child count, so a malformed number fails this test too; "@1" reads
        // children[0].
        return n >= 1 && n <= children.size() ? children[n - 1] : 0;
    }
    for (const std::uint32_t child : children) {
        if (table.bytes(table.node(child).name) == step) {
            return child;
        }
    }
    return 0;
}

}  // namespace

std::uint32_t findXmlNode(const XmlNodeTable& table, std::string_view path) {
    if (path.empty() || table.rootIndex() == 0) {
        return 0;
    }
    std::uint32_t current = 0;
    std::size_t begin = 0;
    // "/" is never the second byte of a GBK character: splitting the bytes splits the text.
    for (;;) {
        const std::size_t slash = path.find('/', begin);
        const std::string_view step = path.substr(begin, slash - begin);
        // 0 here can only mean that no step has been taken yet, since a failed step returns at
        // once.
        current = current == 0 ? firstStep(table, step) : nextStep(table, current, step);
        if (current == 0 || slash == std::string_view::npos) {
            return current;
        }
        begin = slash + 1;
    }
}

}  // namespace quill
