#include "render/forms/ListBoxController.h"

#include "platform/AsciiCase.h"
#include "platform/Truncate.h"
#include "platform/files/HostFileSystem.h"
#include "script/CoreCommands.h"
#include "script/Evaluator.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"

#include <cstdio>

namespace qlx {

using namespace command_args;

namespace {

constexpr std::string_view kUnknownTime = "unkn.";
constexpr uint64_t kListFileLimit = 1048576;

std::vector<std::string_view> SplitFields(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return fields;
        start = at + 1;
    }
}

bool IsList(const CPageObject* object) { return object && object->kind == kKindListBox; }

} // namespace

CListBoxController::CListBoxController(SListBoxServices services) : m_services(std::move(services)) {}

// ---- windows --------------------------------------------------------------------------------------

void CListBoxController::CreateWindow(CPageObject& object)
{
    if (!IsList(&object) || !m_services.listViews)
        return;
    CListBoxOb& list = ListBoxOf(object);
    if (!list.Window()) {
        std::shared_ptr<IListViewWindow> window = m_services.listViews->CreateListView(object.rect.Normalized());
        if (!window)
            return;
        CPageObject* target = &object;
        // The window lives with the object (it is dropped with it), so the listeners never
        // outlive the object they point to.
        window->SetListeners({
            [this, target](const std::vector<bool>& selected) {
                if (target->listBox)
                    target->listBox->TakeSelection(selected);
                RepaintPicture(*target);
            },
            [this, target](int, SPoint point) {
                if (target->listBox && !target->listBox->SelectedRows().empty() && m_services.doubleClicked)
                    m_services.doubleClicked(*target, point);
            },
            [this, target](const std::vector<std::string>& paths) {
                FilesDropped(*target, paths);
                RepaintPicture(*target);
            },
        });
        list.colours = SelectionColourFrom(list.colours);
        list.AttachWindow(window);
        object.childWindow = window;
    }
    list.Window()->SetVisible(!object.hidden);
}

void CListBoxController::CreateWindows(CPage& page)
{
    for (auto& object : page.objects)
        CreateWindow(*object);
}

void CListBoxController::DestroyWindow(CPageObject& object)
{
    if (!IsList(&object) || !object.listBox)
        return;
    std::shared_ptr<IListViewWindow> window = object.listBox->DetachWindow();
    if (!window)
        return;
    window->SetVisible(false);
    if (object.childWindow == window)
        object.childWindow.reset();
}

void CListBoxController::DestroyWindows(CPage& page)
{
    for (auto& object : page.objects)
        DestroyWindow(*object);
}

void CListBoxController::ShowWindow(CPageObject& object, bool visible)
{
    if (IsList(&object) && object.listBox && object.listBox->Window()) {
        object.listBox->Window()->SetVisible(visible);
        RepaintPicture(object);
    }
}

void CListBoxController::RepaintPicture(CPageObject& object) const
{
    const IListViewWindow* window = object.listBox ? object.listBox->Window() : nullptr;
    if (window && window->PaintsIntoPage() && m_services.runner)
        m_services.runner->Host().Invalidate(window->Rect(), false);
}

void CListBoxController::MoveWindow(CPageObject& object)
{
    if (!IsList(&object) || !object.listBox || !object.listBox->Window())
        return;
    IListViewWindow& window = *object.listBox->Window();
    SRect rect = object.rect.Normalized();
    if (window.HasVerticalScrollBar())
        rect.right += window.VerticalScrollBarWidth() + 2;
    window.SetRect(rect);
    object.listBox->RefreshRows();
}

SListViewColours CListBoxController::SelectionColourFrom(SListViewColours colours) const
{
    std::string text;
    if (m_services.runner && m_services.runner->Evaluator().GetText("CBK_SelColor", text))
        if (std::optional<TColor> colour = ParseColour(text))
            colours.selection = *colour;
    return colours;
}

std::optional<TColor> CListBoxController::ParseColour(std::string_view value) const
{
    std::string text(CScriptParser::Trim(value));
    if (!m_services.runner)
        return std::nullopt;
    CEvaluator& evaluator = m_services.runner->Evaluator();
    if (LowerAsciiCopy(text) == "cbk_selcolor")
        evaluator.GetText("CBK_SelColor", text);
    if (CScriptParser::Trim(text).empty())
        return std::nullopt;
    const std::vector<std::string_view> fields = SplitFields(text, ',');
    int parts[3] = {0, 0, 0};
    for (size_t i = 0; i < 3 && i < fields.size(); ++i)
        parts[i] = TruncateSaturating(NumberOrVariable(fields[i], evaluator)) & 0xFF;
    return MakeColor(parts[0], parts[1], parts[2]);
}

void CListBoxController::ApplyLook(CPageObject& object)
{
    if (object.listBox)
        object.listBox->RefreshLook();
}

// ---- items ----------------------------------------------------------------------------------------

bool CListBoxController::ReadListFile(CListBoxOb& list, std::string_view path)
{
    if (path.find('.') == std::string_view::npos || !m_services.files)
        return false;
    const std::optional<uint64_t> size = m_services.files->FileSize(path);
    if (!size)
        return false;
    if (*size >= kListFileLimit) {
        if (m_services.runner)
            m_services.runner->Host().ShowMessage("The list file is too big");
        return false;
    }
    const std::optional<std::vector<uint8_t>> bytes = m_services.files->ReadFile(path, kListFileLimit - 1);
    if (!bytes)
        return false;
    std::string text(bytes->begin(), bytes->end());
    text = text.substr(0, text.find('\0'));
    text += "\r\n";
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        if (at > start)
            list.Append({text.substr(start, at - start), {}, {}});
        start = at + 2;
    }
    list.RefreshRows();
    return true;
}

void CListBoxController::AddItem(CPageObject& object, std::string_view item)
{
    if (!m_services.runner)
        return;
    CScriptRunner& runner = *m_services.runner;
    CEvaluator& evaluator = runner.Evaluator();
    CListBoxOb& list = ListBoxOf(object);
    const size_t comma = item.find(',');
    if (item.starts_with("RESET")) {
        list.Clear();
    } else if (item.starts_with("RANDOMIZE")) {
        list.Shuffle(m_services.random);
    } else if (item.ends_with("[]$") || item.ends_with("$[]")) {
        const std::string base(item.substr(0, item.size() - 3));
        std::string text;
        for (int n = 1; evaluator.GetText(base + "$[" + std::to_string(n) + "]", text); ++n)
            list.Append({text, std::string(kUnknownTime), {}});
    } else if (comma != std::string_view::npos && comma > 1 && item[comma - 1] == '$') {
        std::string text;
        evaluator.GetText(item.substr(0, comma), text);
        const std::string tag = runner.SubstituteArgument(item.substr(comma + 1));
        list.Append({text, std::string(kUnknownTime), tag.substr(0, 1)});
    } else {
        const std::string path = runner.Host().ExpandPathMacros(item);
        if (m_services.files && path.find('.') != std::string::npos && m_services.files->IsFile(path)) {
            ReadListFile(list, path);
        } else if (item.starts_with("STRING:")) {
            list.Append({runner.SubstituteArgument(item.substr(7)), std::string(kUnknownTime), {}});
        } else {
            list.Append({std::string(item), std::string(kUnknownTime), {}});
        }
    }
    list.RefreshRows();
}

void CListBoxController::FilesDropped(CPageObject& object, const std::vector<std::string>& hostPaths)
{
    CListBoxOb& list = ListBoxOf(object);
    if (!list.acceptDrops || !list.addDropped)
        return;
    for (const std::string& host : hostPaths) {
        std::optional<std::string> path = m_services.files ? m_services.files->ToWindows(host) : std::optional(host);
        if (path && path->find('.') != std::string::npos)
            list.Append({*path, {}, {}});
    }
    list.RefreshRows();
}

int32_t CListBoxController::Index(std::string_view text) const
{
    return TruncateSaturating(m_services.runner->Evaluator().Evaluate(text));
}

void CListBoxController::DeleteItem(CPageObject& object, std::string_view index)
{
    CListBoxOb& list = ListBoxOf(object);
    const int32_t n = Index(index);
    if (n == -1)
        list.Clear();
    else if (n < 1 || !list.DeleteRow(size_t(n - 1)))
        return;
    list.RefreshRows();
}

void CListBoxController::SelectItem(CPageObject& object, std::string_view index, bool select)
{
    CListBoxOb& list = ListBoxOf(object);
    const int32_t n = Index(index);
    if (n == -1)
        list.SetAllSelected(select);
    else if (n < 1 || !list.SetSelected(size_t(n - 1), select))
        return;
    if (IListViewWindow* window = list.Window()) {
        if (n > 0)
            window->EnsureVisible(n - 1);
        window->SetSelection(list.Selection());
    }
}

void CListBoxController::MoveItem(CPageObject& object, std::string_view index)
{
    CListBoxOb& list = ListBoxOf(object);
    const int32_t n = Index(index);
    if (n < 1 || !list.MoveSelectedTo(size_t(n - 1)))
        return;
    list.RefreshRows();
    if (IListViewWindow* window = list.Window())
        window->EnsureVisible(n - 1);
}

void CListBoxController::GetItems(CPageObject& object, std::string_view text, bool selectedOnly)
{
    const std::vector<std::string_view> fields = SplitFields(text, ',');
    const std::string textVariable(CScriptParser::Trim(fields[0]));
    if (!textVariable.ends_with('$'))
        return;
    const std::string numbersVariable(fields.size() > 1 ? CScriptParser::Trim(fields[1]) : std::string_view());
    const std::string separator(fields.size() > 2 && !fields[2].empty() ? fields[2].substr(0, 1) : std::string_view());
    const std::string countVariable(fields.size() > 3 ? CScriptParser::Trim(fields[3]) : std::string_view());

    CListBoxOb& list = ListBoxOf(object);
    std::string values;
    std::string numbers;
    int taken = 0;
    for (size_t row = 0; row < list.RowCount(); ++row) {
        if (selectedOnly && !list.Selection()[row])
            continue;
        const SListItem& item = list.ItemOfRow(row);
        values += item.value.empty() ? item.title : item.value;
        values += separator;
        numbers += std::to_string(row + 1) + separator;
        ++taken;
    }
    CEvaluator& evaluator = m_services.runner->Evaluator();
    evaluator.SetText(textVariable, values);
    if (!numbersVariable.empty())
        evaluator.SetText(numbersVariable, numbers);
    if (!countVariable.empty())
        evaluator.SetNumber(countVariable, taken);
}

void CListBoxController::SortItems(CPageObject& object, std::string_view key)
{
    CListBoxOb& list = ListBoxOf(object);
    if (key.starts_with("NAME"))
        list.Sort(EListSort::Name);
    else if (key.starts_with("TIME"))
        list.Sort(EListSort::Time);
    else if (key.starts_with("VALUE"))
        list.Sort(EListSort::Value);
    else if (key.starts_with("REVERSE"))
        list.Sort(EListSort::Reverse);
    else if (key.starts_with("RANDOMIZE"))
        list.ShowInRandomOrder(m_services.random);
    else
        return;
    list.RefreshRows();
}

void CListBoxController::SetParam(CPageObject& object, std::string_view parameter)
{
    CScriptRunner& runner = *m_services.runner;
    const std::string text = runner.SubstituteArgument(parameter);
    const std::string option = LowerAsciiCopy(text);
    const size_t equals = text.find('=');
    // The value keeps its letter case: it may name variables, whose names are case-exact.
    const std::string value(equals == std::string::npos
                                ? std::string()
                                : std::string(CScriptParser::TrimLeft(runner.SubstituteArgument(text.substr(equals + 1)))));
    const std::string lowerValue = LowerAsciiCopy(value);
    CListBoxOb& list = ListBoxOf(object);
    if (option.starts_with("drag&drop")) {
        list.acceptDrops = !lowerValue.ends_with("off");
        list.RefreshLook();
    } else if (option.starts_with("numbers")) {
        list.showNumbers = lowerValue.ends_with("on");
        list.RefreshRows();
    } else if (option.starts_with("times")) {
        list.showTimes = lowerValue.ends_with("on");
        list.RefreshRows();
    } else if (option.starts_with("background") || option.starts_with("text")) {
        if (std::optional<TColor> colour = ParseColour(value)) {
            (option.starts_with("text") ? list.colours.text : list.colours.background) = *colour;
            list.RefreshLook();
        }
    }
    // "idtags" and "mpegaccurate" are accepted and change nothing.
}

void CListBoxController::RegisterCommands(CScriptRunner& runner)
{
    using Action = void (CListBoxController::*)(CPageObject&, std::string_view);
    auto bind = [this, &runner](int32_t code, Action action) {
        runner.SetHandler(code, [this, action](SCommandContext& c) {
            if (IsList(c.object)) {
                (this->*action)(*c.object, c.Second());
                RepaintPicture(*c.object);
            }
            return ECommandResult::Continue;
        });
    };
    bind(kCmdListBoxAddItem, &CListBoxController::AddItem);
    bind(kCmdListBoxDeleteItem, &CListBoxController::DeleteItem);
    bind(kCmdListBoxMoveItem, &CListBoxController::MoveItem);
    bind(kCmdListBoxSortItems, &CListBoxController::SortItems);
    bind(kCmdListBoxParam, &CListBoxController::SetParam);
    runner.SetHandler(kCmdListBoxSelectItem, [this](SCommandContext& c) {
        if (IsList(c.object)) {
            SelectItem(*c.object, c.Second(), true);
            RepaintPicture(*c.object);
        }
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdListBoxDeselectItem, [this](SCommandContext& c) {
        if (IsList(c.object)) {
            SelectItem(*c.object, c.Second(), false);
            RepaintPicture(*c.object);
        }
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdListBoxGetItems, [this](SCommandContext& c) {
        if (IsList(c.object))
            GetItems(*c.object, c.Second(), false);
        return ECommandResult::Continue;
    });
    runner.SetHandler(kCmdListBoxGetSelectedItems, [this](SCommandContext& c) {
        if (IsList(c.object))
            GetItems(*c.object, c.Second(), true);
        return ECommandResult::Continue;
    });
}

} // namespace qlx
