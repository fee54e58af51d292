#include "StyledJson.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace {

// Json::StyledWriter's layout: arrays of this many or more characters, or of
// a third as many elements, are written one element a line.
const unsigned kRightMargin = 74;
const char kIndent[] = "   ";
const size_t kIndentSize = sizeof(kIndent) - 1;

bool hasComment(const Json::Value &v)
{
    return v.hasComment(Json::commentBefore) || v.hasComment(Json::commentAfterOnSameLine) ||
           v.hasComment(Json::commentAfter);
}

// True when jsoncpp quotes the text as it is: printable ASCII without '"' and '\'.
bool plainText(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
            return false;
    }
    return true;
}

void appendQuoted(std::string &to, const char *begin, const char *end)
{
    to += '"';
    to.append(begin, static_cast<size_t>(end - begin));
    to += '"';
}

template <typename Number>
void appendNumber(std::string &to, Number n)
{
    char digits[24];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), n);
    to.append(digits, r.ptr);
}

// The writer's state: the text so far and the current indentation.
class Styled {
public:
    std::string out;
    bool commented = false;  // a value carries a comment: the caller writes it the slow way

    void value(const Json::Value &v)
    {
        if (hasComment(v))
            commented = true;
        if (v.type() == Json::arrayValue && v.size() > 0)
            array(v);
        else if (v.type() == Json::objectValue && v.size() > 0)
            object(v);
        else
            scalar(v, out);
    }

private:
    std::string indent_;
    std::string children_;           // texts of an array's elements, end to end
    std::vector<size_t> childEnds_;  // where each of them ends in children_

    // A new line at the current indentation, unless the text ends in a blank
    // (after " : ") or is empty; a line already ended is not ended again.
    void newLine()
    {
        if (!out.empty()) {
            char last = out.back();
            if (last == ' ')
                return;
            if (last != '\n')
                out += '\n';
        }
        out += indent_;
    }

    // The text of a value written in one piece: scalars and empty containers.
    void scalar(const Json::Value &v, std::string &to)
    {
        switch (v.type()) {
        case Json::nullValue:
            to += "null";
            break;
        case Json::intValue:
            appendNumber(to, v.asLargestInt());
            break;
        case Json::uintValue:
            appendNumber(to, v.asLargestUInt());
            break;
        case Json::realValue:
            to += Json::valueToString(v.asDouble());
            break;
        case Json::stringValue: {
            const char *begin = nullptr;
            const char *end = nullptr;
            if (!v.getString(&begin, &end))
                break;  // the writer writes nothing for a string without storage
            if (plainText(begin, end))
                appendQuoted(to, begin, end);
            else if (memchr(begin, '\0', static_cast<size_t>(end - begin)) == nullptr)
                to += Json::valueToQuotedString(std::string(begin, end).c_str());
            else
                to += quotedWithZeros(v);
            break;
        }
        case Json::booleanValue:
            to += v.asBool() ? "true" : "false";
            break;
        case Json::arrayValue:
            to += "[]";
            break;
        case Json::objectValue:
            to += "{}";
            break;
        }
    }

    // A text holding NUL bytes, quoted as the writer quotes it (rare: the
    // writer itself does it).
    static std::string quotedWithZeros(const Json::Value &v)
    {
        std::string text = Json::StyledWriter().write(v);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    void object(const Json::Value &v)
    {
        newLine();
        out += '{';
        indent_ += kIndent;
        for (Json::Value::const_iterator it = v.begin(); it != v.end();) {
            const char *end = nullptr;
            const char *name = it.memberName(&end);
            // The writer quotes the name up to its first NUL byte.
            end = name + strnlen(name, static_cast<size_t>(end - name));
            newLine();
            if (plainText(name, end))
                appendQuoted(out, name, end);
            else
                out += Json::valueToQuotedString(std::string(name, end).c_str());
            out += " : ";
            value(*it);
            if (++it != v.end())
                out += ',';
        }
        indent_.resize(indent_.size() - kIndentSize);
        newLine();
        out += '}';
    }

    // Texts of the elements when every one is written in one piece, else
    // false (the array then goes one element a line, each written in full).
    bool childTexts(const Json::Value &v, Json::ArrayIndex size, size_t *lineLength)
    {
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            const Json::Value &child = v[i];
            if ((child.isArray() || child.isObject()) && child.size() > 0)
                return false;
        }
        children_.clear();
        childEnds_.clear();
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            const Json::Value &child = v[i];
            if (hasComment(child))
                commented = true;
            scalar(child, children_);
            childEnds_.push_back(children_.size());
        }
        *lineLength = 4 + (size - 1) * 2 + children_.size();  // "[ ", ", " between, " ]"
        return true;
    }

    void array(const Json::Value &v)
    {
        const Json::ArrayIndex size = v.size();
        size_t lineLength = 0;
        bool texts = size * 3 < kRightMargin && childTexts(v, size, &lineLength);
        if (texts && lineLength < kRightMargin) {
            out += "[ ";
            size_t start = 0;
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                if (i > 0)
                    out += ", ";
                out.append(children_, start, childEnds_[i] - start);
                start = childEnds_[i];
            }
            out += " ]";
            return;
        }
        // One element a line. The texts made above belong to this array only
        // as long as no element is written in full, which is the case here.
        std::string made;
        std::vector<size_t> ends;
        if (texts) {
            made.swap(children_);
            ends.swap(childEnds_);
        }
        newLine();
        out += '[';
        indent_ += kIndent;
        size_t start = 0;
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            newLine();
            if (texts) {
                out.append(made, start, ends[i] - start);
                start = ends[i];
            } else {
                value(v[i]);
            }
            if (i + 1 < size)
                out += ',';
        }
        indent_.resize(indent_.size() - kIndentSize);
        newLine();
        out += ']';
    }
};

}  // namespace

std::string styledJson(const Json::Value &value)
{
    Styled styled;
    styled.out.reserve(4096);
    styled.value(value);
    if (styled.commented)
        return Json::StyledWriter().write(value);
    styled.out += '\n';
    return styled.out;
}
