/*
 * Turns a key or a name into an object by following the module's bindings to a class, then
 * constructing, filling and waking an instance. Requests end in resolve, which runs under the
 * injector's recursive mutex. build calls fill, and fill calls resolve again for each required
 * property, so one request can build a whole graph of objects. That recursion shares singletons_,
 * which answers repeated requests, and building_, which stops cycles. A process-wide default
 * injector sits behind a mutex of its own.
 */
#include "Platform/Components/Injection/Injector.h"

#include "Platform/Foundation/Log.h"

namespace di {

Injector::Injector(std::shared_ptr<Module> module, Private) : module_(std::move(module)) {}

std::shared_ptr<Injector> createInjector(std::shared_ptr<Module> module) {
    if (!module) module = std::make_shared<Module>();
    // The bindings are complete before the injector exists. Injectors made from one module share
    // its bindings, but each keeps its own singletons.
    module->configureOnce();
    return std::make_shared<Injector>(std::move(module), Injector::Private{});
}

std::shared_ptr<ObjectFactory> Injector::objectFactory() {
    std::lock_guard lock(mutex_);
    if (!factory_) factory_ = std::make_shared<ObjectFactory>(weakAs<Injector>());
    return factory_;
}

base::ObjectPtr Injector::getObject(const Key& key, const Arguments& args) {
    std::lock_guard lock(mutex_);
    return resolve(key, args);
}

base::ObjectPtr Injector::getObject(std::string_view name, const Arguments& args) {
    // Names the module binds win over registered class names.
    std::optional<Key> key = module_->keyNamed(name);
    if (!key) {
        const ClassInfo* info = classNamed(name);
        if (!info) return nullptr;
        key = info->key;
    }
    return getObject(*key, args);
}

base::ObjectPtr Injector::resolve(const Key& key, const Arguments& args) {
    // Tested before the bindings, so a binding for ObjectFactory itself is not consulted.
    if (key == di::key<ObjectFactory>()) return objectFactory();
    Key current = key;
    while (const Module::Binding* binding = module_->bindingFor(current.type())) {
        // A bound object is returned as it is, neither filled nor awakened here.
        if (!binding->target) return binding->object;
        // A class bound to itself ends the walk and is built; without this test the loop would
        // never end.
        if (*binding->target == current) break;
        current = *binding->target;
    }
    const ClassInfo* info = classFor(current.type());
    if (!info || !info->construct) return nullptr;
    return build(*info, args);
}

base::ObjectPtr Injector::build(const ClassInfo& info, const Arguments& args) {
    const std::type_index type = info.key.type();
    const bool singleton = module_->isSingleton(type);
    // Looked up by the class finally built, so two protocols bound to one singleton class get the
    // same object. Arguments of later requests are ignored.
    if (singleton) {
        auto it = singletons_.find(type);
        if (it != singletons_.end()) return it->second;
    }
    if (building_.count(type)) {
        base::logf("Injection: %s requires itself through its properties; that property stays empty", info.key.name());
        return nullptr;
    }
    base::ObjectPtr object;
    try {
        building_.insert(type);
        object = info.construct(args);
        if (object) {
            // Kept before its properties are filled, so that singletons requiring each other terminate.
            if (singleton) singletons_.emplace(type, object);
            fill(info, *object);
        }
        // Cleared before awake runs, so awake may request another object of this type.
        building_.erase(type);
        if (object && info.awake) info.awake(*object);
    } catch (...) {
        building_.erase(type);
        // A singleton whose filling or awake threw must not answer the next request.
        if (singleton) singletons_.erase(type);
        throw;
    }
    return object;
}

void Injector::fill(const ClassInfo& info, base::Object& object) {
    if (!info.requirements) return;
    const Requirements requirements = info.requirements();
    for (const Requirement& requirement : requirements.list()) {
        // The request's arguments reach only the outermost object; required ones are built without
        // any.
        base::ObjectPtr value = resolve(requirement.key, {});
        if (!value) continue;
        if (!requirement.assign(object, value))
            base::logf("Injection: %@ answered for %s of %s is not a %s; it stays empty", value, requirement.name,
                       info.key.name(), requirement.key.name());
    }
}

base::ObjectPtr ObjectFactory::getObject(const Key& key, const Arguments& args) const {
    // The locked pointer keeps the injector alive until the request returns.
    auto injector = injector_.lock();
    return injector ? injector->getObject(key, args) : nullptr;
}

base::ObjectPtr ObjectFactory::getObject(std::string_view name, const Arguments& args) const {
    auto injector = injector_.lock();
    return injector ? injector->getObject(name, args) : nullptr;
}

namespace {
// Never destroyed: singletons released at exit could outlive the services they use.
std::mutex& defaultMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::shared_ptr<Injector>& defaultSlot() {
    static auto* slot = new std::shared_ptr<Injector>;
    return *slot;
}
}  // namespace

std::shared_ptr<Injector> defaultInjector() {
    std::lock_guard lock(defaultMutex());
    return defaultSlot();
}

void setDefaultInjector(std::shared_ptr<Injector> injector) {
    std::shared_ptr<Injector> old;
    {
        std::lock_guard lock(defaultMutex());
        old = std::exchange(defaultSlot(), std::move(injector));
    }
    // `old` is released here, outside the lock: its singletons may read the default injector as they go.
}

}  // namespace di
