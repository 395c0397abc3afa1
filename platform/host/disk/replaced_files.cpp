#include "platform/host/disk/replaced_files.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

const unsigned MOST_PENDING = 64;
// One wake-up for this many files keeps the thread's cost to a few system calls a batch.
const unsigned FILES_A_WAKE_UP = 8;

// Plain pthread objects: nothing to destroy when the process ends with the thread asleep.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t work_handed_over = PTHREAD_COND_INITIALIZER;
pthread_cond_t all_closed = PTHREAD_COND_INITIALIZER;
int pending[MOST_PENDING];
unsigned handed_over;   // descriptors put into pending, ever
unsigned taken;         // descriptors the thread has taken out of pending, ever
unsigned closed;        // of those, closed
bool woken;             // the thread is to take all there is
enum class ReleaseThread { NOT_STARTED, RUNNING, UNAVAILABLE } release_thread;

void *close_released_files(void *)
{
    pthread_mutex_lock(&lock);
    for (;;) {
        while (taken == handed_over || !woken)
            pthread_cond_wait(&work_handed_over, &lock);
        const int fd = pending[taken++ % MOST_PENDING];
        if (taken == handed_over)
            woken = false;
        pthread_mutex_unlock(&lock);
        close(fd);
        pthread_mutex_lock(&lock);
        if (++closed == handed_over)
            pthread_cond_broadcast(&all_closed);
    }
    return nullptr;
}

// A child forked meanwhile has no release thread, nor its waits: it starts afresh, with its own.
void take_lock_for_fork() { pthread_mutex_lock(&lock); }
void give_lock_back_after_fork() { pthread_mutex_unlock(&lock); }
void start_afresh_in_child()
{
    handed_over = taken = closed = 0;
    woken = false;
    release_thread = ReleaseThread::NOT_STARTED;
    pthread_cond_init(&work_handed_over, nullptr);
    pthread_cond_init(&all_closed, nullptr);
    pthread_mutex_unlock(&lock);
}

// Every signal blocked in the thread, so that the ending signals and a stop of the job reach
// the main thread, which holds them while it links a copy into place.
ReleaseThread start_release_thread()
{
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    static const bool fork_handled =
        pthread_atfork(take_lock_for_fork, give_lock_back_after_fork, start_afresh_in_child) == 0;
    const bool started = fork_handled && pthread_create(&thread, nullptr, close_released_files, nullptr) == 0;
    if (started)
        pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started ? ReleaseThread::RUNNING : ReleaseThread::UNAVAILABLE;
}

}  // namespace

void release_in_background(int fd)
{
    pthread_mutex_lock(&lock);
    if (release_thread == ReleaseThread::NOT_STARTED)
        release_thread = start_release_thread();
    const bool room = release_thread == ReleaseThread::RUNNING && handed_over - taken < MOST_PENDING;
    if (room) {
        pending[handed_over++ % MOST_PENDING] = fd;
        if (!woken && handed_over - taken >= FILES_A_WAKE_UP) {
            woken = true;
            pthread_cond_signal(&work_handed_over);
        }
    }
    pthread_mutex_unlock(&lock);
    if (!room)
        close(fd);
}

bool replaced_files_pending()
{
    pthread_mutex_lock(&lock);
    const bool pending_files = closed != handed_over;
    pthread_mutex_unlock(&lock);
    return pending_files;
}

void wait_for_released_files()
{
    pthread_mutex_lock(&lock);
    if (taken != handed_over) {
        woken = true;
        pthread_cond_signal(&work_handed_over);
    }
    while (closed != handed_over)
        pthread_cond_wait(&all_closed, &lock);
    pthread_mutex_unlock(&lock);
}
