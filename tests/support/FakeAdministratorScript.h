#pragma once

#include "Platform/AdministratorScript.h"
#include "Platform/Dispatch.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Administrator scripts as a test sees them: counts how many scripts were made, records every run
// (its four values, which script ran it, whether on the main thread) and answers as scripted.
// With performRemoval set, a run without a scripted answer executes the real removal command with
// the process's own rights.
class FakeAdministratorScripts
{
public:
    struct Run {
        QStringList values;
        int scriptNumber;
        bool onMainThread;
    };
    struct Answer {
        bool succeeded;
        QVariantMap errorInfo;
    };

    bool performRemoval = false;
    QList<Answer> answers;

    static Answer cancelled()
    {
        return {false, {{AdministratorScript::errorNumberKey, -128}, {AdministratorScript::errorMessageKey, QStringLiteral("User canceled.")}}};
    }

    std::function<std::unique_ptr<AdministratorScript>()> factory()
    {
        return [this] {
            std::lock_guard lock(m_mutex);
            return std::unique_ptr<AdministratorScript>(new Script(this, ++m_built));
        };
    }

    int built() const
    {
        std::lock_guard lock(m_mutex);
        return m_built;
    }
    QList<Run> runs() const
    {
        std::lock_guard lock(m_mutex);
        return m_runs;
    }

private:
    class Script : public AdministratorScript
    {
    public:
        Script(FakeAdministratorScripts* owner, int number) : m_owner(owner), m_number(number) {}
        bool executeOpen(const QStringList& values, QVariantMap* errorInfo) override
        {
            std::optional<Answer> answer;
            {
                std::lock_guard lock(m_owner->m_mutex);
                m_owner->m_runs.append({values, m_number, isMainThread()});
                if (!m_owner->answers.isEmpty())
                    answer = m_owner->answers.takeFirst();
            }
            if (!answer && m_owner->performRemoval)
                return PkexecAdministratorScript(QString()).executeOpen(values, errorInfo);
            if (!answer)
                return true;
            if (!answer->succeeded && errorInfo)
                *errorInfo = answer->errorInfo;
            return answer->succeeded;
        }

    private:
        FakeAdministratorScripts* m_owner;
        int m_number;
    };

    mutable std::mutex m_mutex;
    int m_built = 0;
    QList<Run> m_runs;
};
