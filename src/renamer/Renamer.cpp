#include "renamer/Renamer.h"

#include <QHash>
#include <QSet>

#include <optional>

#include "foundation/MacSysInfoMng.h"
#include "foundation/ModMessage.h"
#include "model/FileAction.h"
#include "renamer/RenamerStatement.h"
#include "tasks/Task.h"

// ---- RenamerEntry -------------------------------------------------------------------------------

void RenamerEntry::Update(RenamerStatement* statement) {
    Errs.clear();
    NameNew.clear();
    if (!statement) {
        ReportError(std::make_shared<RenamerError>(3, 0, QStringLiteral("スクリプトがありません")));
        return;
    }
    if (File.IsNull()) return;
    NameNew = statement->Execute(RenamerFile(File), this);
    if (NameNew.isEmpty()) ReportError(std::make_shared<RenamerError>(3, 0, QStringLiteral("適用した結果が空文字です")));
}

void RenamerEntry::ReportError(const RenamerErrorPtr& error) {
    if (error) Errs.push_back(error);
}

RenamerErrorPtr RenamerEntry::GetError(int32_t index) const {
    if (index < 0 || index >= CountError()) return nullptr;
    return Errs[size_t(index)];
}

void RenamerEntry::SetNameNew(const QString& name, const QString& note) {
    if (name == NameNew) return;
    NameNew = name;
    ReportError(std::make_shared<RenamerError>(
        1, 0, note.isEmpty() ? QStringLiteral("スクリプトの生成した名前に修正が加えられています") : note));
}

int32_t RenamerEntry::Level() const {
    int32_t level = 0;
    for (const RenamerErrorPtr& error : Errs) level = std::max(level, error->Type());
    return level;
}

// ---- Free names ---------------------------------------------------------------------------------

namespace {
using RenamerChars::NameBytes;
using RenamerChars::NameText;

QString folded(const QByteArray& name) { return NameText(name).toCaseFolded(); }
bool sameItem(const std::optional<FolderItem::Stat>& a, const std::optional<FolderItem::Stat>& b) {
    return a && b && a->device == b->device && a->inode == b->inode;
}
}  // namespace

// What one folder holds, listed once per evaluation, and the names this evaluation handed out:
// both count as taken by their bytes. In a folder that ignores letter case a name the listing
// lacks is still asked of the folder itself, which answers for another spelling of an item, and
// the names handed out are compared without regard to case.
struct Renamer::FolderNames {
    struct Folder {
        FolderItem item;
        QSet<QByteArray> listed;
        QSet<QByteArray> taken;  // listed and handed out
        QSet<QString> handedFolded;
        std::optional<bool> ignoresCase;
    };
    QHash<QByteArray, Folder> byFolder;

    Folder& Of(const FolderItem& folder) {
        auto it = byFolder.find(folder.NativePathBytes());
        if (it != byFolder.end()) return *it;
        Folder names;
        names.item = folder;
        folder.ListEntries(
            FolderItem::ListDetail::Names,
            [&](FolderItem::ListEntry& entry, size_t) { names.listed.insert(entry.item.NameBytes()); }, nullptr, false);
        names.taken = names.listed;
        return *byFolder.insert(folder.NativePathBytes(), std::move(names));
    }

    // Whether the folder answers for a listed name spelt in the other case, which it does not list
    // (asked once per folder and evaluation).
    static bool IgnoresCase(Folder& folder) {
        if (folder.ignoresCase) return *folder.ignoresCase;
        folder.ignoresCase = false;
        for (const QByteArray& name : folder.listed) {
            const QString text = NameText(name);
            QString other = text.toUpper();
            if (other == text) other = text.toLower();
            const QByteArray otherBytes = NameBytes(other);
            if (otherBytes == name || folder.taken.contains(otherBytes)) continue;
            folder.ignoresCase = folder.item.ChildBytes(otherBytes).Info().has_value();
            break;
        }
        return *folder.ignoresCase;
    }

    // Free for the item at `self` (its path): a usable name that neither the listing nor an
    // earlier entry holds and, in a folder that ignores case, that the folder answers for with no
    // item or with that item alone (elsewhere the listing is the answer). Without `self` the folder
    // is not asked (another spelling of the item's own name: in a folder that ignores case no other
    // item can answer for it, and some file systems give one item another number under each
    // spelling).
    static bool IsFree(Folder& folder, const QByteArray& name, const FolderItem* self) {
        if (!FolderItem::IsValidNameBytes(name) || name.size() > FileAction::kMaxNameBytes || folder.taken.contains(name))
            return false;
        if (!IgnoresCase(folder)) return true;
        if (folder.handedFolded.contains(folded(name))) return false;
        if (!self) return true;
        const auto there = folder.item.ChildBytes(name).Info();
        return !there || sameItem(there, self->Info());
    }

    static void Hand(Folder& folder, const QByteArray& name) {
        folder.taken.insert(name);
        if (IgnoresCase(folder)) folder.handedFolded.insert(folded(name));
    }

    // What FileAction::FindName answers for the folder, asked of the listing: base + extension
    // when free, else base_2 + extension, base_3 ... with the base cut to the numbered names'
    // budget. A name of more than 255 bytes is handed back as it is, for the name test to refuse.
    static QString FreeName(Folder& folder, const QString& base, const QString& extension, const FolderItem* self) {
        const QString ext = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
        const QString first = base + ext;
        if (NameBytes(first).size() > FileAction::kMaxNameBytes) return first;
        if (IsFree(folder, NameBytes(first), self)) return first;
        const QByteArray baseBytes = NameBytes(base);
        const int extBytes = int(NameBytes(ext).size());
        const int limit = MacSysInfoMng::MacSys_IsRunningOnMacOSX() ? 240 : 30;
        for (int64_t n = 2; n <= 1'000'000; ++n) {
            const QString digits = QString::number(n);
            const int budget = std::min<int>(limit - int(digits.size()), FileAction::kMaxNameBytes - 1 - int(digits.size()) - extBytes);
            if (budget < 0) return QString();
            const QString candidate = NameText(FileAction::CutNameBytes(baseBytes, budget)) + QLatin1Char('_') + digits + ext;
            if (IsFree(folder, NameBytes(candidate), self)) return candidate;
        }
        return QString();
    }
};

// ---- Renamer ------------------------------------------------------------------------------------

Renamer::Renamer(const std::vector<FolderItem>& items) {
    for (const FolderItem& item : items) AddFile(item);
}

Renamer::~Renamer() = default;

void Renamer::AddFile(const FolderItem& item) {
    if (!item.IsNull()) Entries.push_back(std::make_unique<RenamerEntry>(item));
}

RenamerEntry* Renamer::GetEntryAtIndex(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Entries[size_t(index)].get();
}

void Renamer::SetScript(const QString& text) {
    if (text == LastScript) return;
    LastScript = text;
    if (text.isEmpty()) return;
    for (const auto& entry : Entries) entry->Update(nullptr);
    RenamerStatement statement(text);
    if (statement.CompileErr) {
        if (OnCompileErr) OnCompileErr->Run(Variant(statement.CompileErr->Msg()));
        if (OnFinish) OnFinish->Run(Variant());
        return;
    }
    FolderNames names;
    for (int32_t i = 0; i < Count(); ++i) {
        RenamerEntry& entry = *Entries[size_t(i)];
        entry.Update(&statement);
        PrSetValidFileName(entry, names);
        if (RenamerErrorPtr error = PrDoNamingValidation(entry.GetNewName())) entry.ReportError(error);
        // A name this entry will take is taken for the entries after it.
        if (!entry.HasStop() && !entry.Target().IsNull())
            FolderNames::Hand(names.Of(entry.Target().Parent()), NameBytes(entry.GetNewName()));
        if (OnUpdate) OnUpdate->Run(Variant(i));
    }
    if (OnFinish) OnFinish->Run(Variant());
}

void Renamer::PrSetValidFileName(RenamerEntry& entry, FolderNames& names) {
    const QString wanted = entry.GetNewName();
    const FolderItem& item = entry.Target();
    if (wanted.isEmpty() || item.IsNull()) return;
    const QString current = NameText(item.NameBytes());

    QString base = wanted;
    QString extension;
    const qsizetype dot = wanted.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        base = wanted.left(dot);
        extension = wanted.mid(dot + 1);
    }

    FolderNames::Folder& folder = names.Of(item.Parent());
    if (wanted.compare(current, Qt::CaseInsensitive) == 0) {
        // The same name, or a change of letter case alone: kept unless another item of the folder
        // or an earlier entry holds this spelling.
        if (NameBytes(wanted) == item.NameBytes() || FolderNames::IsFree(folder, NameBytes(wanted), nullptr)) return;
    }

    QString note;
    if (ShouldSaveExtension) {
        const qsizetype currentDot = current.lastIndexOf(QLatin1Char('.'));
        const QString present = currentDot >= 0 ? current.mid(currentDot + 1) : QString();
        if (!present.isEmpty() && present.compare(extension, Qt::CaseInsensitive) != 0) {
            base = wanted;
            extension = present;
            note = QStringLiteral("オリジナルの拡張子を保護しました。");
        }
    }
    if (base.contains(QLatin1Char(':')) || extension.contains(QLatin1Char(':'))) {
        base.replace(QLatin1Char(':'), QLatin1Char('_'));
        extension.replace(QLatin1Char(':'), QLatin1Char('_'));
        note = QStringLiteral("ファイル名に半角コロンがあったため置き換えました。");
    }
    // The file system cannot hold these two in a name at all.
    auto unusable = [](const QString& part) { return part.contains(QLatin1Char('/')) || part.contains(QChar(0)); };
    if (unusable(base) || unusable(extension)) {
        for (QString* part : {&base, &extension}) {
            part->replace(QLatin1Char('/'), QLatin1Char('_'));
            part->replace(QChar(0), QLatin1Char('_'));
        }
        note = QStringLiteral("ファイル名にスラッシュ（/）があったため置き換えました。");
    }
    const QString asked = extension.isEmpty() ? base : base + QLatin1Char('.') + extension;
    const QString free = FolderNames::FreeName(folder, base, extension, &item);
    if (free != asked) note = QStringLiteral("名前の重複を避けるため末尾に番号を付加しました。");
    entry.SetNameNew(free, note);
}

RenamerErrorPtr Renamer::PrDoNamingValidation(const QString& name) {
    if (name.isEmpty()) return std::make_shared<RenamerError>(3, 0, QStringLiteral("名前が空文字です"));
    if (NameBytes(name).size() > FileAction::kMaxNameBytes)
        return std::make_shared<RenamerError>(
            3, 0, QStringLiteral("名前が長過ぎます。255バイト（漢字や仮名ではおよそ85文字）以下にしてください"));
    if (name.startsWith(QLatin1Char('.')))
        return std::make_shared<RenamerError>(3, 0, QStringLiteral("ピリオドで始まる名前は使用できません"));
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar c : forbidden) {
        if (name.contains(c)) {
            QStringList shown;
            for (QChar f : forbidden) shown << QString(f);
            return std::make_shared<RenamerError>(
                1, 0, QStringLiteral("「") + shown.join(QLatin1Char(' ')) + QStringLiteral("」の各文字はWindowsでの使用が禁止されています。"));
        }
    }
    return nullptr;
}

bool Renamer::Execute() {
    if (LastScript.isEmpty()) return true;
    RenamerPlan plan;
    std::vector<RenamerEntry*> planned;
    for (const auto& entry : Entries) {
        if (entry->HasStop() || entry->Target().IsNull()) continue;
        const QByteArray newName = NameBytes(entry->GetNewName());
        if (newName == entry->Target().NameBytes()) continue;
        const int before = plan.Count();
        plan.Add(entry->Target(), newName);
        if (plan.Count() > before) planned.push_back(entry.get());
    }
    const RenamerPlan::Outcome outcome = plan.Run();
    if (!outcome.ok) {
        ModMessage::Msg_ShowMessage(RenamerPlan::FailureMessage(outcome), RenamerPlan::FailureExplanation(outcome),
                                    QStringLiteral("OK"), QString(), 3);
        return false;
    }
    // The outcome lists the plan's items in the order they were added.
    for (size_t i = 0; i < planned.size() && i < outcome.renamed.size(); ++i) planned[i]->Retarget(outcome.renamed[i].second);
    return true;
}
