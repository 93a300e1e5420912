// The native save dialog runs on the main thread (GTK's rule) while the
// calling worker waits, so the window stays responsive.
#include <gtk/gtk.h>

#include <future>
#include <memory>

#include "platform/linux/main_thread.hpp"
#include "platform/linux/services.hpp"

namespace dv::platform::linux_gtk {

// The posted task only shows the dialog and returns; the "response" handler fills the promise
// later, from the main loop. On the main thread, get() would block the very loop that has to run
// the task, so the call would not return.
std::optional<std::filesystem::path> NativeSaveDialog::ask_save_path(const std::string& suggested_name) {
  auto answer = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
  auto chosen = answer->get_future();
  post_to_main([suggested_name, answer] {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All Files");
    gtk_file_filter_add_pattern(all, "*");  // every name, also those without a dot
    gtk_file_chooser_add_filter(chooser, all);
    gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

    // A signal carries one raw pointer, so the shared promise travels in a heap-allocated
    // shared_ptr that the handler deletes. It keeps the promise alive after this task's own
    // captures are gone.
    auto* pending = new std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>(answer);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* self, gint response, gpointer data) {
                       auto* promise =
                           static_cast<std::shared_ptr<std::promise<std::optional<std::filesystem::path>>>*>(data);
                       // Stays empty unless the user accepted and GTK gives a local file name, so
                       // cancelling or closing the dialog answers nullopt.
                       std::optional<std::filesystem::path> path;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self))) {
                           path = std::filesystem::path(name);
                           g_free(name);
                         }
                       }
                       (*promise)->set_value(std::move(path));
                       delete promise;
                       // Drops the reference that gtk_file_chooser_native_new returned; no parent
                       // or container owns a native dialog.
                       g_object_unref(self);
                     }),
                     pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
  return chosen.get();
}

}  // namespace dv::platform::linux_gtk
